// The namespace of the instruction set a unit is compiled for. Helpers that
// several instruction-set units share (inline functions, templates) are
// defined inside it, so an AVX2 unit's copy of a helper never has the name of
// the baseline copy: the linker cannot hand AVX2 code to a plain x86-64 caller.
// They are also static (internal linkage), so no instruction-set object
// defines a weak symbol at all; tests/isa_symbols checks every such object.
//
//   namespace vframe_internal {
//   namespace VFRAME_ISA {
//   static inline __m128i blend12(...) { ... }
//   }
//   }
#ifndef VFRAME_ISA_NAMESPACE_H
#define VFRAME_ISA_NAMESPACE_H

#if defined(__AVX512F__)
#define VFRAME_ISA isa_avx512
#elif defined(__AVX2__)
#define VFRAME_ISA isa_avx2
#elif defined(__SSE4_1__)
#define VFRAME_ISA isa_sse41
#elif defined(__SSSE3__)
#define VFRAME_ISA isa_ssse3
#else
#define VFRAME_ISA isa_base
#endif

#endif  // VFRAME_ISA_NAMESPACE_H
