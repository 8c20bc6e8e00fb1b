// Instruction-set level of the processor, detected once per process.
//   0 no MMX or no SSE, 1 MMX+SSE, 2 +SSE2, 3 +SSE3, 4 +SSSE3, 5 +SSE4.1, 6 +SSE4.2
// The ladder stops at the first missing feature: SSSE3 without SSE2 is level 1.
// Level 2 and above selects the library's SSE2-shaped paths.
#ifndef VFRAME_INSTRSET_DETECT_H
#define VFRAME_INSTRSET_DETECT_H

#include "vframe_common.h"

// The level, from CPUID on the first call and from the cache afterwards. Safe
// from any threads at once: a call racing with the first detection detects for
// itself and returns the same level.
VFRAME_API int instrset_detect();
// Each detects the level like instrset_detect and returns false on every
// processor.
VFRAME_API bool hasXOP();
VFRAME_API bool hasFMA4();
VFRAME_API bool hasFMA3();

#endif  // VFRAME_INSTRSET_DETECT_H
