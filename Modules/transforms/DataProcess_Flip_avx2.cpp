// AVX2 form of the in-place row mirror: 32-byte blocks from both ends, and
// one 16-byte block where the pairs are not a multiple of 32. Same bytes as
// mirror_row_c.
#include <cstddef>

#include "DataProcess_Flip_rows.h"
#include "simd_bytes128.h"
#include "simd_bytes256.h"

namespace vframe_internal {

void mirror_row_avx2(unsigned char* row, std::size_t n, std::size_t pairs) {
    using namespace VFRAME_ISA;
    const std::size_t wide = pairs & ~static_cast<std::size_t>(31);
    for (std::size_t c = 0; c < wide; c += 32) {
        unsigned char* left = row + c;
        unsigned char* right = row + n - 32 - c;
        const __m256i l = load256(left);
        const __m256i r = load256(right);
        store256(left, reverse_bytes256(r));
        store256(right, reverse_bytes256(l));
    }
    if (wide < pairs) {
        unsigned char* left = row + wide;
        unsigned char* right = row + n - 16 - wide;
        const __m128i l = load128(left);
        const __m128i r = load128(right);
        store128(left, reverse_bytes128(r));
        store128(right, reverse_bytes128(l));
    }
}

}  // namespace vframe_internal
