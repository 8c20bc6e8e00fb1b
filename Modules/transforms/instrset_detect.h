// Instruction-set level of the processor, detected once per process.
//   0 no MMX or no SSE, 1 MMX+SSE, 2 +SSE2, 3 +SSE3, 4 +SSSE3, 5 +SSE4.1, 6 +SSE4.2
#ifndef VFRAME_INSTRSET_DETECT_H
#define VFRAME_INSTRSET_DETECT_H

#include "vframe_common.h"

VFRAME_API int instrset_detect();
VFRAME_API bool hasXOP();
VFRAME_API bool hasFMA4();
VFRAME_API bool hasFMA3();

#endif  // VFRAME_INSTRSET_DETECT_H
