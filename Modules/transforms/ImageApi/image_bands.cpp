#include "image_bands.h"

#include <algorithm>
#include <atomic>

#include "../entry_checks.h"

namespace vframe_internal {

namespace {

// The least work of a band, measured on eight processors (bench_threads.cpp,
// BENCH_BAND_SWEEP=1, frames of 16x16 to 3072x3072 on 1, 2, 4 and 8 bands,
// back to back and after 1 ms): the calling thread pays about 7 us to wake a
// parked worker, which starts some 20 to 50 us later; a worker still spinning
// after the last call takes its band at once. A resize at 2:1, the least
// work per sample, moves about 60 samples a microsecond: back to back two
// bands first beat one from about 1024x1024 to 512x512 (2 million samples),
// parked from about 2048x2048 (8 million). The copies, turns and mirrors
// first gain on two bands at about 1536x1536 (7 MiB read and written) back
// to back, parked at about 2048x2048.
constexpr long long kMinResizeWork = 1536 * 1024;
constexpr long long kMinResizeWorkParked = 3 * 1024 * 1024;
constexpr long long kMinBytesWork = 2048 * 1024;
constexpr long long kMinBytesWorkParked = 4 * 1024 * 1024;
std::atomic<long long> g_band_work_override{-1};
std::atomic<bool> g_scratch_fails{false};

long long samples_420(long long w, long long h) {
    return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

}  // namespace

long long image_min_band_work(BandWork kind, bool awake) {
    const long long forced = g_band_work_override.load();
    if (forced >= 0) return forced;
    if (kind == BandWork::kResize) return awake ? kMinResizeWork : kMinResizeWorkParked;
    return awake ? kMinBytesWork : kMinBytesWorkParked;
}

int image_band_count(int threads, int rows, long long work, BandWork kind, bool awake) {
    long long b = std::min(threads, std::max(rows / 2, 1));
    const long long min_work = image_min_band_work(kind, awake);
    if (min_work > 0) b = std::min(b, std::max(work / min_work, 1LL));
    return static_cast<int>(std::max(b, 1LL));
}

int scale_band_count(int threads, int sw, int sh, int dw, int dh, bool awake) {
    return image_band_count(threads, dh, samples_420(sw, sh) + samples_420(dw, dh),
                            BandWork::kResize, awake);
}

int bytes_band_count(int threads, int w, int h, bool awake) {
    return image_band_count(threads, h, 2 * samples_420(w, h), BandWork::kBytes, awake);
}

int scale_bands_now(int threads, int sw, int sh, int dw, int dh) {
    if (scale_band_count(threads, sw, sh, dw, dh, true) <= 1) return 1;
    return scale_band_count(threads, sw, sh, dw, dh, pool_workers_spinning());
}

int bytes_bands_now(int threads, int w, int h) {
    if (bytes_band_count(threads, w, h, true) <= 1) return 1;
    return bytes_band_count(threads, w, h, pool_workers_spinning());
}

RowRange band_rows(int k, int b, int luma_rows, bool chroma) {
    // Cut in chroma rows: luma band k is rows 2 * c0 .. 2 * c1 - 1, the last
    // one ending at the frame's last row.
    const long long ch = half_up(luma_rows);
    const int c0 = static_cast<int>(ch * k / b), c1 = static_cast<int>(ch * (k + 1) / b);
    if (chroma) return RowRange{c0, c1};
    return RowRange{2 * c0, std::min(2 * c1, luma_rows)};
}

RowRange band_pairs(int k, int b, int pairs) {
    return RowRange{static_cast<int>(static_cast<long long>(pairs) * k / b),
                    static_cast<int>(static_cast<long long>(pairs) * (k + 1) / b)};
}

void set_image_band_work_for_testing(long long samples) {
    g_band_work_override.store(samples < 0 ? -1 : samples);
}
void set_image_scratch_failure_for_testing(bool fail) { g_scratch_fails.store(fail); }
bool image_scratch_fails() { return g_scratch_fails.load(); }

}  // namespace vframe_internal
