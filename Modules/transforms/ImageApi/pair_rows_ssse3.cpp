// SSSE3 forms of the pair reversals: one byte shuffle reverses the 8 pairs of
// a 16-byte vector. Same bytes as reverse_pairs_c and mirror_pairs_c.
#include "pair_rows.h"
#include "pair_simd128.h"

namespace vframe_internal {

void reverse_pairs_ssse3(const std::uint8_t* src, std::uint8_t* dst, int n) {
    VFRAME_ISA::reverse_pair_blocks128(src, dst, n);
}

void mirror_pairs_ssse3(std::uint8_t* row, int n, int outer) {
    VFRAME_ISA::mirror_pair_blocks128(row, n, 0, outer);
}

}  // namespace vframe_internal
