// Internals of the imaging stand-in: sampling tables, row kernels and the
// choice of instruction set. Nothing here is exported from libZT_Image.so; the
// tests reach it through the static twin ZT_Image_testing.
#ifndef ZT_IMAGE_INTERNAL_H
#define ZT_IMAGE_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cpu_path_rule.h"

namespace zt_internal {

// The processor paths and the rule that picks one are libvframe's
// (Modules/platform); the path in force is the stand-in's own.
using vframe_internal::CpuPath;

// Helpers defined here are static: files compiled for another instruction set
// include this header too, and must not share out-of-line copies with plain code.

// Weights are fixed point with kWeightBits fraction bits and sum to kWeightOne.
// Intermediate rows of the two-pass resize hold samples times kInterOne.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kInterBits = 6;
constexpr int kInterOne = 1 << kInterBits;
// Padding (in int16 values) after an intermediate row, so vector loads near its
// end stay inside the scratch buffer.
constexpr int kInterPad = 32;

// kArea: super-sampling (zt_area.h), linear in axes that do not shrink.
enum class Filter { kNearest, kLinear, kCubic, kArea };

// floor() for values within the int range, without a library call on
// processors that lack a rounding instruction.
static inline int floor_int(double v) {
    const int i = static_cast<int>(v);
    return i - (v < i ? 1 : 0);
}

static inline int filter_taps(Filter f) { return f == Filter::kNearest ? 1 : f == Filter::kLinear ? 2 : 4; }

// One axis of a resize: for output coordinate i (0..count-1), the source
// indices index[i * taps + k] (already clamped to the source size) and the
// weights weight[i * taps + k] (summing to kWeightOne; unused for nearest).
struct AxisTable {
    Filter filter = Filter::kNearest;
    int taps = 1;
    int count = 0;
    int lo = 0;   // smallest source index used
    int hi = -1;  // largest source index used
    std::vector<int> index;
    std::vector<std::int16_t> weight;
};

// A source position: whole part and fraction in [0, 1).
struct SamplePos {
    long long base;
    double frac;
};

// Fills the table from the source positions pos[0..n-1] (in source pixels,
// top-left convention) over a source extent of `size` samples.
void build_axis(AxisTable& table, Filter filter, const SamplePos* pos, int n, int size);

// Maps destination coordinates to source positions, c + (i - c) / factor.
// When the factor and c are ratios of small whole numbers (c = cn / cd, as
// the double nearest it; whole centres are the case cd = 1), the map is
// evaluated exactly in integers, so a given coordinate always gets the same
// position however the picture is cut into bands (no rounding of i / factor
// decides a tie); otherwise in double precision.
class AxisMap {
public:
    AxisMap(double factor, double centre);
    SamplePos at(int i) const;
    // Whether the position of i lies in [lo, lo + extent).
    bool inside(int i, int lo, int extent) const;
    // The terms of an exact map (factor num / den, centre cn / cd); false
    // when the map is evaluated in double precision.
    bool exact_terms(long long* num, long long* den, long long* cn, long long* cd) const {
        *num = num_, *den = den_, *cn = cn_, *cd = cd_;
        return exact_;
    }

private:
    double factor_, centre_;
    bool exact_ = false;
    long long num_ = 1, den_ = 1, cn_ = 0, cd_ = 1;  // factor = num / den, centre = cn / cd
};

// Horizontal gather plan of the shuffle kernels, derived from an AxisTable
// whose indices are relative to the row pointer handed to the kernel. Output
// columns come in units (16 or 32 outputs); each unit makes `slots` vector
// loads of 16 bytes from base[], rearranged by a byte shuffle with mask[] and
// (linear, cubic) weighed with weight[], in the order the path's kernel takes
// them. A unit whose samples do not fit its loads takes, on the AVX2 path,
// pair gathers instead: each output's taps (linear 2, cubic 4) folded into the
// window of as many values from window[] (clamped taps at the edges share a
// value, whose weights are summed), gathered as 32-bit pairs and weighed with
// window_weight[] (per unit: outputs 0-3 and 8-11, then 4-7 and 12-15, the
// order of the lane-wise packs; cubic: the pairs of taps 0, 1 then of taps 2,
// 3 of each half). Units whose every two outputs' windows lie within 8 values
// take 16-byte loads instead of the gathers (kHalfUnit): loads from
// half_base[], two per 128-bit lane, shuffled with half_mask[] into the
// window pairs of the gathers' order (per unit 8 slots: outputs 0-1, 8-9,
// 2-3, 10-11, 4-5, 12-13, 6-7, 14-15; the even slots of a lane fill its low 8
// bytes, the odd its high 8; cubic: the 8 masks of taps 0, 1, then the 8 of
// taps 2, 3), weighed with window_weight[]. Units that fit none of these are
// done by the byte code. Nearest takes groups of 16, 8 or (AVX2) 4 outputs
// a load, whichever fits the most units; groups of 4 are shuffled to their
// place in the lane (bytes 4 (g % 4)), and a unit is the OR of its 8 slots.
struct GatherPlan {
    int unit = 0;
    int units = 0;
    int slots = 0;
    int group = 0;                            // outputs per slot
    std::vector<int> base;                    // units * slots
    std::vector<std::uint8_t> mask;           // units * slots * 16
    std::vector<std::int16_t> weight;         // units * slots * 8
    std::vector<std::uint8_t> fits;           // units: kByteUnit, kShuffleUnit, kSharedUnit or kPairUnit
    std::vector<int> window;                  // units * 16 (pair gathers)
    std::vector<std::int16_t> window_weight;  // units * 16 * taps (pair gathers)
    std::vector<int> half_base;               // units * 8 (kHalfUnit)
    std::vector<std::uint8_t> half_mask;      // units * taps / 2 * 8 * 16 (kHalfUnit)
};
// Values of GatherPlan::fits: byte code, one shuffle load per slot, one load
// shared by a group's two cubic slots, pair gathers, pair windows from loads
// of two outputs each.
constexpr std::uint8_t kByteUnit = 0, kShuffleUnit = 1, kSharedUnit = 2, kPairUnit = 3, kHalfUnit = 4;

// Row kernels. Byte-at-a-time forms are the reference; SIMD forms write the
// same values.
//   vert_linear: out[i] = a[i]*64 + ((b[i]-a[i])*128*w1 + 2^14) >> 15
//   vert_cubic:  out[i] = sum_k (rows[k][i]*128*w[k] + 2^14) >> 15
//   horz_nearest: out[x] = row[index[x]]
//   horz_linear: out[x] = (t[i0]*w0 + t[i1]*w1 + 2^19) >> 20
//   horz_cubic:  out[x] = clamp((sum_k t[ik]*wk + 2^19) >> 20, 0, 255)
// The plan as plain pointers: the SIMD files call no member of a standard
// container, whose out-of-line copies the linker could share with plain code.
struct GatherView {
    int unit, units, slots;
    const int* base;
    const std::uint8_t* mask;
    const std::int16_t* weight;
    const std::uint8_t* fits;
    const int* window;
    const std::int16_t* window_weight;
    const int* half_base;
    const std::uint8_t* half_mask;
};
static inline GatherView view_of(const GatherPlan& p) {
    return GatherView{p.unit,
                      p.units,
                      p.slots,
                      p.base.data(),
                      p.mask.data(),
                      p.weight.data(),
                      p.fits.data(),
                      p.window.data(),
                      p.window_weight.data(),
                      p.half_base.data(),
                      p.half_mask.data()};
}

struct HorzArgs {
    const AxisTable* table;  // indices relative to the row pointer
    GatherView plan;         // empty (units 0) for the byte code
};

using VertLinearFn = void (*)(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n);
using VertCubicFn = void (*)(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n);
using HorzNearestFn = void (*)(const HorzArgs& args, const std::uint8_t* row, int row_len, std::uint8_t* out);
// Filter passes take 1 to kHorzRows rows at once: the later rows reuse the
// plan's shuffles and weights while they are loaded.
constexpr int kHorzRows = 4;
using HorzFilterFn = void (*)(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows);

void vert_linear_c(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n);
void vert_cubic_c(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n);
void horz_nearest_c(const HorzArgs& args, const std::uint8_t* row, int row_len, std::uint8_t* out);
void horz_linear_c(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows);
void horz_cubic_c(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows);

// Single output columns, shared by the byte code and the SIMD tails.
static inline std::uint8_t horz_linear_one(const std::int16_t* t, const int* idx, const std::int16_t* w) {
    const int s = t[idx[0]] * w[0] + t[idx[1]] * w[1];
    return static_cast<std::uint8_t>((s + (1 << 19)) >> 20);
}
static inline std::uint8_t horz_cubic_one(const std::int16_t* t, const int* idx, const std::int16_t* w) {
    const int s = t[idx[0]] * w[0] + t[idx[1]] * w[1] + t[idx[2]] * w[2] + t[idx[3]] * w[3];
    const int v = (s + (1 << 19)) >> 20;
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Ratio rows of the linear code, each a byte form (`_c`) and vector forms of
// the same signature that do whole vectors and finish with the byte form:
//   up2: columns at 1:2, rows a and b (b == a for a row taken whole):
//        out[2k] = (a[k] + b[k] + 1) >> 1,
//        out[2k+1] = (a[k] + a[k+1] + b[k] + b[k+1] + 2) >> 2, k < pairs
//        (reads a[pairs] and b[pairs])
//   down32: columns at 3:2, rows a and b as for up2, k < pairs:
//        out[2k] = (a[3k] + b[3k] + 1) >> 1,
//        out[2k+1] = (a[3k+1] + a[3k+2] + b[3k+1] + b[3k+2] + 2) >> 2
//   down2: out[i] = a[2i], i < n
// The same bytes as the two filter passes with weights of 0 and one half.
//   down32q: columns at 3:2 about pixel centres, weights in quarters: rows a
//        and b with the vertical weight m / 4 of b (m 0..3; b unread when 0),
//        V[i] = (4 - m) a[i] + m b[i], k < pairs:
//        out[2k] = (3 V[3k] + V[3k+1] + 8) >> 4,
//        out[2k+1] = (V[3k+1] + 3 V[3k+2] + 8) >> 4
//   up2q: columns at 1:2 about pixel centres, rows and V as for down32q:
//        out[2k] = (3 V[k] + V[k+1] + 8) >> 4,
//        out[2k+1] = (V[k] + 3 V[k+1] + 8) >> 4, k < pairs
//        (reads a[pairs] and, m > 0, b[pairs])
//        The same bytes as the two filter passes with those weights (every
//        sum of quarters is exact in both).
//   up23: columns at 2:3 with constant weights, rows a and b with the vertical
//        weight w1 (any, as vert_linear), t[i] = vert_linear's value of column i:
//        out[3k] = (t[2k] + 32) >> 6,
//        out[3k+1] = (t[2k]*w[0] + t[2k+1]*w[1] + 2^19) >> 20,
//        out[3k+2] = (t[2k+1]*w[2] + t[2k+2]*w[3] + 2^19) >> 20, k < triples
//        (reads a[2 * triples] and b[2 * triples]).
//        The same bytes as the two filter passes with those column weights.
//   up23c: columns at 2:3 about pixel centres, rows as for up23:
//        out[3k] = (t[2k] + t[2k+1] + 64) >> 7 (by halves),
//        out[3k+1] = (t[2k+1]*w[0] + t[2k+2]*w[1] + 2^19) >> 20,
//        out[3k+2] = (t[2k+1]*w[2] + t[2k+2]*w[3] + 2^19) >> 20, k < triples
//        (reads a[2 * triples] and b[2 * triples]).
//        The same bytes as the two filter passes with those column weights.
using Up2Fn = void (*)(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs);
using Down2Fn = void (*)(const std::uint8_t* a, std::uint8_t* out, int n);
using Down32qFn = void (*)(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs);
using Up23Fn = void (*)(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4],
                        std::uint8_t* out, int triples);
void up2_c(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs);
void down2_c(const std::uint8_t* a, std::uint8_t* out, int n);
void down32_c(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs);
void down32q_c(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs);
void up2q_c(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs);
void up23_c(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4], std::uint8_t* out,
            int triples);
void up23c_c(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4], std::uint8_t* out,
             int triples);
void up2_sse2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs);
void down2_sse2(const std::uint8_t* a, std::uint8_t* out, int n);
void down32_ssse3(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs);
void down32q_ssse3(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs);
void up2q_ssse3(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs);
void up2_avx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs);
void down2_avx2(const std::uint8_t* a, std::uint8_t* out, int n);
void down32_avx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs);
void down32q_avx2(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs);
void up2q_avx2(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs);
void up23_avx2(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4], std::uint8_t* out,
               int triples);
void up23c_avx2(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4], std::uint8_t* out,
                int triples);

struct ResizeKernels {
    VertLinearFn vert_linear;
    VertCubicFn vert_cubic;
    HorzNearestFn horz_nearest;
    HorzFilterFn horz_linear;
    HorzFilterFn horz_cubic;
    Up2Fn up2;
    Down2Fn down2;
    Up2Fn down32;
    Up23Fn up23;
    Down32qFn down32q;
    Up23Fn up23c;
    Down32qFn up2q;
};
// Kernels of one path.
ResizeKernels resize_kernels(CpuPath path);
// Fills the gather plan the path's horizontal kernels use; false if that path
// has no gathering kernel (byte code only). `readable` is the number of source
// values that may be loaded from the row pointer.
bool build_gather_plan(GatherPlan& plan, const AxisTable& table, int readable, CpuPath path);

// Mirror and rotation row kernels.
//   reverse_row: dst[x] = src[w - 1 - x] (no overlap)
//   reverse_in_place: row[x] = old row[w - 1 - x]
//   transpose16: dst[i * dst_stride + j] = src[j][i] for i < n, j < 16
//   transpose32: the same for j < 32
using ReverseRowFn = void (*)(const std::uint8_t* src, std::uint8_t* dst, int w);
using ReverseInPlaceFn = void (*)(std::uint8_t* row, int w);
using Transpose16Fn = void (*)(const std::uint8_t* const src[16], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n);
using Transpose32Fn = void (*)(const std::uint8_t* const src[32], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n);
struct GeometryKernels {
    ReverseRowFn reverse_row;
    ReverseInPlaceFn reverse_in_place;
    Transpose16Fn transpose16;
    Transpose32Fn transpose32;
};
GeometryKernels geometry_kernels(CpuPath path);

void reverse_row_c(const std::uint8_t* src, std::uint8_t* dst, int w);
void reverse_in_place_c(std::uint8_t* row, int w);
void transpose16_c(const std::uint8_t* const src[16], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n);
void transpose32_c(const std::uint8_t* const src[32], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n);

// Rotation of one plane (pixel centres); see zt_rotate.cpp.
struct PlaneRotate {
    const std::uint8_t* src;
    int src_w, src_h;
    std::ptrdiff_t src_step;
    int rx, ry, rw, rh;  // source region, inside the source size
    std::uint8_t* dst;
    std::ptrdiff_t dst_step;
    int dx, dy, dw, dh;  // destination region, x and y not negative
    double angle, x_shift, y_shift;
    Filter filter;  // nearest or linear
};
void rotate_plane(const PlaneRotate& r);
// The per-pixel path that rotate_plane takes unless the turn is an exact
// permutation (right angle, whole shifts); the reference of the fast path.
void rotate_plane_general(const PlaneRotate& r);

// Mirror of a w x h region: axis 0 upside down, 1 left-right, 2 both. Works in
// place when src == dst with equal steps; other overlaps go through a copy.
void mirror_plane(const std::uint8_t* src, std::ptrdiff_t src_step, std::uint8_t* dst, std::ptrdiff_t dst_step, int w,
                  int h, int axis);

// SIMD forms, one file per instruction set.
void vert_linear_sse2(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n);
void vert_cubic_sse2(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n);
void reverse_row_sse2(const std::uint8_t* src, std::uint8_t* dst, int w);
void reverse_in_place_sse2(std::uint8_t* row, int w);
void transpose16_sse2(const std::uint8_t* const src[16], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n);

void vert_linear_ssse3(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n);
void vert_cubic_ssse3(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n);
void horz_nearest_ssse3(const HorzArgs& args, const std::uint8_t* row, int row_len, std::uint8_t* out);
void horz_linear_ssse3(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows);
void horz_cubic_ssse3(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows);
void reverse_row_ssse3(const std::uint8_t* src, std::uint8_t* dst, int w);
void reverse_in_place_ssse3(std::uint8_t* row, int w);

void vert_linear_avx2(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n);
void vert_cubic_avx2(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n);
void horz_nearest_avx2(const HorzArgs& args, const std::uint8_t* row, int row_len, std::uint8_t* out);
void horz_linear_avx2(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows);
void horz_cubic_avx2(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows);
void reverse_row_avx2(const std::uint8_t* src, std::uint8_t* dst, int w);
void reverse_in_place_avx2(std::uint8_t* row, int w);
void transpose32_avx2(const std::uint8_t* const src[32], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n);

// Byte code for the columns of a gather unit that does not fit its loads.
void horz_nearest_span(const AxisTable& t, const std::uint8_t* row, std::uint8_t* out, int x0, int x1);
void horz_linear_span(const AxisTable& t, const std::int16_t* v, std::uint8_t* out, int x0, int x1);
void horz_cubic_span(const AxisTable& t, const std::int16_t* v, std::uint8_t* out, int x0, int x1);

// The best path of this processor: cpu_path_of over the instruction-set level
// and AVX2 support that the stand-in probes itself, once per process.
CpuPath detected_cpu_path();
// The path of the next call: the detected one under the test cap.
CpuPath cpu_path();
// Test hook: caps cpu_path() at `path` (a CpuPath value; a cap above the
// detected path has no effect); -1 removes the cap. The tests' ScopedCpuPath
// sets it together with libvframe's cap.
void force_cpu_path_for_testing(int path);

}  // namespace zt_internal

#endif  // ZT_IMAGE_INTERNAL_H
