// The progress line on standard error: frames done, frames per second and,
// when the frame count is known, the time left. Redrawn in place four times a
// second, first after a quarter of a second, and only when enabled (standard
// error is a terminal).
#ifndef VFRAME_TOOL_PROGRESS_H
#define VFRAME_TOOL_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

namespace vframe_tool {

// The text of the line; total < 0 when unknown.
std::string format_progress(std::int64_t done, std::int64_t total, double seconds);

class Progress {
public:
    Progress(bool enabled, std::int64_t total);
    void update(std::int64_t done);
    // Clears the line (the summary follows it).
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    std::int64_t total_;
    Clock::time_point start_;
    Clock::time_point last_;
    bool drawn_ = false;
};

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_PROGRESS_H
