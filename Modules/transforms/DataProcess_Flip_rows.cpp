// Row kernels of the in-place left-right mirror: the byte twin and the SSE2
// form. The AVX2 form is in DataProcess_Flip_avx2.cpp.
#include "DataProcess_Flip_rows.h"

#include <cstddef>
#include <utility>

#include "simd_bytes128.h"

namespace vframe_internal {

void mirror_row_c(unsigned char* row, std::size_t n, std::size_t pairs) {
    for (std::size_t c = 0; c < pairs; ++c) std::swap(row[c], row[n - 1 - c]);
}

// 16-byte blocks from both ends, each stored reversed in the other's place.
void mirror_row_sse2(unsigned char* row, std::size_t n, std::size_t pairs) {
    using namespace VFRAME_ISA;
    for (std::size_t c = 0; c < pairs; c += 16) {
        unsigned char* left = row + c;
        unsigned char* right = row + n - 16 - c;
        const __m128i l = load128(left);
        const __m128i r = load128(right);
        store128(left, reverse_bytes128(r));
        store128(right, reverse_bytes128(l));
    }
}

}  // namespace vframe_internal
