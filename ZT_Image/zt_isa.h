// The namespace of the instruction set a unit of the imaging stand-in is
// compiled for. Helpers of the SIMD units (inline functions, templates) live
// inside it and have internal linkage, so no SSSE3 or AVX2 copy of a helper
// can stand in for code that must run on any x86-64 processor.
//
//   namespace zt_internal {
//   namespace ZT_ISA {
//   static inline __m128i reverse16(__m128i v) { ... }
//   }
//   }
#ifndef ZT_ISA_H
#define ZT_ISA_H

#if defined(__AVX512F__)
#define ZT_ISA isa_avx512
#elif defined(__AVX2__)
#define ZT_ISA isa_avx2
#elif defined(__SSE4_1__)
#define ZT_ISA isa_sse41
#elif defined(__SSSE3__)
#define ZT_ISA isa_ssse3
#else
#define ZT_ISA isa_base
#endif

#endif  // ZT_ISA_H
