// SSSE3 form of the half-turn row kernel: one byte shuffle reverses a 16-byte
// vector. Same bytes as reverse_row_c.
#include "DataProcess_Rotate_rows.h"
#include "simd_bytes128.h"

namespace vframe_internal {

void reverse_row_ssse3(const unsigned char* src, unsigned char* dst, int n) {
    VFRAME_ISA::reverse_blocks128(src, dst, n);
}

}  // namespace vframe_internal
