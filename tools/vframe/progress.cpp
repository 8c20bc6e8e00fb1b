/*
 * Formats and redraws a one-line progress report. update drops calls that come too soon after the
 * last drawing, and finish erases the line only if one was drawn, so disabled or very short runs
 * print nothing.
 */
#include "progress.h"

#include <cstdio>

namespace vframe_tool {

std::string format_progress(std::int64_t done, std::int64_t total, double seconds) {
    char buffer[160];
    const double fps = seconds > 0 ? done / seconds : 0;
    int n = total >= 0
                ? std::snprintf(buffer, sizeof buffer, "frame %lld/%lld",
                                static_cast<long long>(done), static_cast<long long>(total))
                : std::snprintf(buffer, sizeof buffer, "frame %lld", static_cast<long long>(done));
    n += std::snprintf(buffer + n, sizeof buffer - n, "  %.1f fps", fps);
    // 50 of 200 frames in 2 seconds give 25 fps and 150 / 25 = 6.0 s left. The part is omitted at
    // a zero rate, which would divide by zero, and once done passes total.
    if (total >= 0 && fps > 0 && done <= total)
        std::snprintf(buffer + n, sizeof buffer - n, "  %.1f s left", (total - done) / fps);
    return buffer;
}

Progress::Progress(bool enabled, std::int64_t total)
    : enabled_(enabled), total_(total), start_(Clock::now()), last_(start_) {}

void Progress::update(std::int64_t done) {
    if (!enabled_) return;
    // Work that ends within a quarter of a second shows no line at all.
    const auto now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stderr, "\r%s\033[K", format_progress(done, total_, seconds).c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::finish() {
    if (enabled_ && drawn_) std::fprintf(stderr, "\r\033[K");
}

}  // namespace vframe_tool
