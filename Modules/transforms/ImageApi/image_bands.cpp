#include "image_bands.h"

#include <algorithm>
#include <atomic>

#include "../entry_checks.h"

namespace vframe_internal {

namespace {

// About 128 x 256 samples read and as many written: waking a worker costs a
// few microseconds, which such a band repays several times over.
constexpr long long kMinBandWork = 65536;
std::atomic<long long> g_min_band_work{kMinBandWork};
std::atomic<bool> g_scratch_fails{false};

}  // namespace

int image_band_count(int threads, int rows, long long work) {
    long long b = std::min(threads, std::max(rows / 2, 1));
    const long long min_work = g_min_band_work.load();
    if (min_work > 0) b = std::min(b, std::max(work / min_work, 1LL));
    return static_cast<int>(std::max(b, 1LL));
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
    g_min_band_work.store(samples < 0 ? kMinBandWork : samples);
}
void set_image_scratch_failure_for_testing(bool fail) { g_scratch_fails.store(fail); }
bool image_scratch_fails() { return g_scratch_fails.load(); }

}  // namespace vframe_internal
