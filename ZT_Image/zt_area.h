// Super-sampling (area) resize of one 8-bit plane: in an axis that shrinks,
// output sample i is the mean of the source interval [p(i), p(i + 1)) it
// covers, with fractional weights for the partly covered samples at both ends;
// in an axis that does not shrink it is the linear code's result. Two passes,
// both exact integer sums with one rounding each:
//   vertical:   t[x] = (sum_k row_k[x] * wy_k + 2^7) >> 8     (samples * 64)
//   horizontal: out[x] = (sum_k t[first + k] * wx_k + 2^19) >> 20
// with weights in 1/kWeightOne summing to kWeightOne, so a flat picture stays
// flat, and with two taps the sums are those of the linear kernels.
#ifndef ZT_IMAGE_AREA_H
#define ZT_IMAGE_AREA_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zt_internal.h"

namespace zt_internal {

// One axis: output i takes taps consecutive source samples from first[i] with
// weights weight[i * taps + k] (zero past the output's own samples; samples
// beyond the source's end are folded onto its last sample). `ratio` is n when
// outputs 0 .. regular - 1 are plain means of n samples (first = first[0] + n i)
// with the weights of ratio_weights(n); 0 otherwise.
struct AreaAxis {
    int count = 0;
    int taps = 0;
    int lo = 0;   // smallest sample used
    int hi = -1;  // largest sample used
    int ratio = 0;
    int regular = 0;
    std::vector<int> first;
    std::vector<std::int16_t> weight;
};

// Shrinking axis from the interval starts and ends (top-left convention).
void build_area_axis(AreaAxis& a, const SamplePos* start, const SamplePos* end, int n, int size);
// End of the interval of sample i of a shrinking axis: the position of i + 1,
// held within +-2^40 (far past any plane) so that a tiny factor cannot
// overflow the whole part.
SamplePos area_end(const AxisMap& map, int i, double factor, double centre);
// Non-shrinking axis: the linear code's taps as a two-tap window.
void build_linear_window(AreaAxis& a, const SamplePos* pos, int n, int size);
// The weights of a plain mean of n samples (cumulative rounding of k / n).
void ratio_weights(int n, std::int16_t* w);

// The horizontal table as plain pointers for the kernels; first[] relative to
// the intermediate row.
struct AreaView {
    int count, taps, ratio, regular;
    const int* first;
    const std::int16_t* weight;
    const std::int16_t* weight8;  // the weights padded to 8 per output; null when taps > 8
};

//   vert_area: out[i] = (sum_k rows[k][i] * w[k] + 128) >> 8, k < n
//   vert_ratio3/4: the same for n = 3, 4 with ratio_weights(n)
//   horz_area: columns x0 .. x1 - 1 of the horizontal pass
//   horz_ratio: the first `regular` columns of a ratio 2, 3 or 4 table
//   box2: both axes 2:1: out[x] = (a[2x] + a[2x+1] + b[2x] + b[2x+1] + 2) >> 2,
//         x < n, the same bytes as the two passes
using VertAreaFn = void (*)(const std::uint8_t* const* rows, const std::int16_t* w, int n, std::int16_t* out, int len);
using VertRatioFn = void (*)(const std::uint8_t* const* rows, std::int16_t* out, int len);
using HorzAreaFn = void (*)(const AreaView& v, const std::int16_t* t, std::uint8_t* out, int x0, int x1);
using HorzRatioFn = void (*)(const std::int16_t* t, std::uint8_t* out, int n);
using Box2Fn = void (*)(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n);
// 3:2 columns: outputs 2k and 2k + 1 take samples 3k, 3k + 1 and 3k + 1, 3k + 2
// with the weights kThreeTwo and kThreeTwo reversed.
constexpr std::int16_t kThreeTwo[2] = {10923, 5461};

struct AreaKernels {
    VertAreaFn vert_area;
    VertRatioFn vert_ratio3, vert_ratio4;
    HorzAreaFn horz_area;
    HorzRatioFn horz_ratio2, horz_ratio3, horz_ratio4;
    Box2Fn box2;
    HorzRatioFn horz_ratio32;
};
AreaKernels area_kernels(CpuPath path);

void vert_area_c(const std::uint8_t* const* rows, const std::int16_t* w, int n, std::int16_t* out, int len);
void vert_ratio3_c(const std::uint8_t* const* rows, std::int16_t* out, int len);
void vert_ratio4_c(const std::uint8_t* const* rows, std::int16_t* out, int len);
void horz_area_c(const AreaView& v, const std::int16_t* t, std::uint8_t* out, int x0, int x1);
void horz_ratio2_c(const std::int16_t* t, std::uint8_t* out, int n);
void horz_ratio3_c(const std::int16_t* t, std::uint8_t* out, int n);
void horz_ratio4_c(const std::int16_t* t, std::uint8_t* out, int n);
void box2_c(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n);
void horz_ratio32_c(const std::int16_t* t, std::uint8_t* out, int n);
void horz_ratio32_ssse3(const std::int16_t* t, std::uint8_t* out, int n);
void horz_ratio32_avx2(const std::int16_t* t, std::uint8_t* out, int n);

void vert_area_sse2(const std::uint8_t* const* rows, const std::int16_t* w, int n, std::int16_t* out, int len);
void vert_ratio3_sse2(const std::uint8_t* const* rows, std::int16_t* out, int len);
void vert_ratio4_sse2(const std::uint8_t* const* rows, std::int16_t* out, int len);
void horz_area_sse2(const AreaView& v, const std::int16_t* t, std::uint8_t* out, int x0, int x1);
void horz_ratio2_sse2(const std::int16_t* t, std::uint8_t* out, int n);
void horz_ratio4_sse2(const std::int16_t* t, std::uint8_t* out, int n);
void box2_sse2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n);

void horz_area_ssse3(const AreaView& v, const std::int16_t* t, std::uint8_t* out, int x0, int x1);
void horz_ratio3_ssse3(const std::int16_t* t, std::uint8_t* out, int n);
void box2_ssse3(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n);

void vert_area_avx2(const std::uint8_t* const* rows, const std::int16_t* w, int n, std::int16_t* out, int len);
void vert_ratio3_avx2(const std::uint8_t* const* rows, std::int16_t* out, int len);
void vert_ratio4_avx2(const std::uint8_t* const* rows, std::int16_t* out, int len);
void horz_area_avx2(const AreaView& v, const std::int16_t* t, std::uint8_t* out, int x0, int x1);
void box2_avx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n);

// Single output columns, shared by the byte code and the SIMD tails.
static inline std::int16_t vert_area_one(const std::uint8_t* const* rows, const std::int16_t* w, int n, int i) {
    int s = 0;
    for (int k = 0; k < n; ++k) s += rows[k][i] * w[k];
    return static_cast<std::int16_t>((s + 128) >> 8);
}
static inline std::uint8_t horz_area_one(const std::int16_t* t, const std::int16_t* w, int taps) {
    int s = 0;
    for (int k = 0; k < taps; ++k) s += t[k] * w[k];
    return static_cast<std::uint8_t>((s + (1 << 19)) >> 20);
}

}  // namespace zt_internal

#endif  // ZT_IMAGE_AREA_H
