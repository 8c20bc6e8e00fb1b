// The byte-at-a-time row kernels of the two-pass resize: the reference of
// every vector form, and the columns a vector form leaves over.
#include "zt_internal.h"

namespace zt_internal {

// The result is in 64ths of a byte level, because a weight of one is 1 << 14. The difference is
// scaled by 128, not 64, so that the rounding shift is by 15, and at most 255 * 128 = 32640 it
// still fits 16 signed bits. With a = 10, b = 20, w1 = 8192: d = 1280, the second term is 320, and
// out is 640 + 320 = 960, or 15 * 64.
void vert_linear_c(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n) {
    for (int i = 0; i < n; ++i) {
        const int d = (b[i] - a[i]) * 128;
        out[i] = static_cast<std::int16_t>(a[i] * kInterOne + ((d * w1 + (1 << 14)) >> 15));
    }
}

void vert_cubic_c(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n) {
    for (int i = 0; i < n; ++i) {
        int s = 0;
        // Each tap is rounded before it is added; one rounding of the whole sum could differ in
        // the last bit.
        for (int k = 0; k < 4; ++k) s += (rows[k][i] * 128 * w[k] + (1 << 14)) >> 15;
        out[i] = static_cast<std::int16_t>(s);
    }
}

// Table and output share the index x, so a faster kernel can do the outputs below x0 and leave the
// rest to this loop.
void horz_nearest_span(const AxisTable& t, const std::uint8_t* row, std::uint8_t* out, int x0, int x1) {
    for (int x = x0; x < x1; ++x) out[x] = row[t.index[x]];
}

void horz_linear_span(const AxisTable& t, const std::int16_t* v, std::uint8_t* out, int x0, int x1) {
    for (int x = x0; x < x1; ++x) out[x] = horz_linear_one(v, &t.index[2 * x], &t.weight[2 * x]);
}

void horz_cubic_span(const AxisTable& t, const std::int16_t* v, std::uint8_t* out, int x0, int x1) {
    for (int x = x0; x < x1; ++x) out[x] = horz_cubic_one(v, &t.index[4 * x], &t.weight[4 * x]);
}

// The unnamed argument is the row length; it is not needed here, as only samples named by the
// table are read.
void horz_nearest_c(const HorzArgs& args, const std::uint8_t* row, int, std::uint8_t* out) {
    horz_nearest_span(*args.table, row, out, 0, args.table->count);
}

// Only the first rows entries of t and out are read, as the last group of a plane may fill fewer.
void horz_linear_c(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows) {
    for (int q = 0; q < rows; ++q) horz_linear_span(*args.table, t[q], out[q], 0, args.table->count);
}

void horz_cubic_c(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows) {
    for (int q = 0; q < rows; ++q) horz_cubic_span(*args.table, t[q], out[q], 0, args.table->count);
}

// Reads pairs + 1 samples of each row, since the last odd output also needs a[pairs] and b[pairs].
void up2_c(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs) {
    for (int k = 0; k < pairs; ++k) {
        out[2 * k] = static_cast<std::uint8_t>((a[k] + b[k] + 1) >> 1);
        out[2 * k + 1] = static_cast<std::uint8_t>((a[k] + a[k + 1] + b[k] + b[k + 1] + 2) >> 2);
    }
}

// The last sample read is a[2 * n - 2].
void down2_c(const std::uint8_t* a, std::uint8_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = a[2 * i];
}

void down32_c(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs) {
    for (int k = 0; k < pairs; ++k) {
        out[2 * k] = static_cast<std::uint8_t>((a[3 * k] + b[3 * k] + 1) >> 1);
        out[2 * k + 1] =
            static_cast<std::uint8_t>((a[3 * k + 1] + a[3 * k + 2] + b[3 * k + 1] + b[3 * k + 2] + 2) >> 2);
    }
}

// Outputs lie a quarter past sample 3k and a quarter before 3k + 2. With m = 0 and samples 10, 20,
// 30, v is 40, 80, 120 and the outputs are 13 and 28.
void down32q_c(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs) {
    auto v = [&](int i) { return m == 0 ? 4 * a[i] : (4 - m) * a[i] + m * b[i]; };
    for (int k = 0; k < pairs; ++k) {
        const int v0 = v(3 * k), v1 = v(3 * k + 1), v2 = v(3 * k + 2);
        out[2 * k] = static_cast<std::uint8_t>((3 * v0 + v1 + 8) >> 4);
        out[2 * k + 1] = static_cast<std::uint8_t>((v1 + 3 * v2 + 8) >> 4);
    }
}

// Like up2_c, this reads one sample past the pairs.
void up2q_c(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs) {
    auto v = [&](int i) { return m == 0 ? 4 * a[i] : (4 - m) * a[i] + m * b[i]; };
    for (int k = 0; k < pairs; ++k) {
        const int v0 = v(k), v1 = v(k + 1);
        out[2 * k] = static_cast<std::uint8_t>((3 * v0 + v1 + 8) >> 4);
        out[2 * k + 1] = static_cast<std::uint8_t>((v0 + 3 * v1 + 8) >> 4);
    }
}

void up23_c(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4], std::uint8_t* out,
            int triples) {
    // The same arithmetic as vert_linear_c, so the fused pass rounds as the two passes do.
    auto t = [&](int i) { return a[i] * kInterOne + ((((b[i] - a[i]) * 128) * w1 + (1 << 14)) >> 15); };
    for (int k = 0; k < triples; ++k) {
        const int t0 = t(2 * k), t1 = t(2 * k + 1), t2 = t(2 * k + 2);
        // This output falls on a sample, so only the scale of 64 is removed.
        out[3 * k] = static_cast<std::uint8_t>((t0 + 32) >> 6);
        out[3 * k + 1] = static_cast<std::uint8_t>((t0 * w[0] + t1 * w[1] + (1 << 19)) >> 20);
        out[3 * k + 2] = static_cast<std::uint8_t>((t1 * w[2] + t2 * w[3] + (1 << 19)) >> 20);
    }
}

void up23c_c(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4], std::uint8_t* out,
             int triples) {
    auto t = [&](int i) { return a[i] * kInterOne + ((((b[i] - a[i]) * 128) * w1 + (1 << 14)) >> 15); };
    for (int k = 0; k < triples; ++k) {
        const int t0 = t(2 * k), t1 = t(2 * k + 1), t2 = t(2 * k + 2);
        // Midway between two samples: the sum carries a scale of 128, hence the shift by 7.
        out[3 * k] = static_cast<std::uint8_t>((t0 + t1 + 64) >> 7);
        out[3 * k + 1] = static_cast<std::uint8_t>((t1 * w[0] + t2 * w[1] + (1 << 19)) >> 20);
        out[3 * k + 2] = static_cast<std::uint8_t>((t1 * w[2] + t2 * w[3] + (1 << 19)) >> 20);
    }
}

}  // namespace zt_internal
