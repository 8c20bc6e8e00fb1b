// Frames out of cache for the cold rows. A frame a decoder has just written
// is in memory, not in the cache; a row that resizes the same two buffers
// again and again measures the cache instead. A ring holds enough copies of a
// row's source and destination that their total is three times the last-level
// cache, so each call meets frames that have left it since their last use.
//
// Cold rows are registered under their task's name with "_cold" appended;
// their memcpy row is "YV12_Copy_<size>_cold".
#ifndef VFRAME_BENCH_FRAME_RING_H
#define VFRAME_BENCH_FRAME_RING_H

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vframe_bench {

// The largest cache of processor 0 in bytes, from sysfs (its size line reads
// e.g. "32768K"), else sysconf, else 32 MiB. BENCH_LLC_BYTES overrides it.
// A call on several processors may meet the caches of several cache domains
// of the host: a virtual machine's processors need not share the one cache
// its sysfs shows (8 threads copied a ring of 3 x 32 MiB here faster than
// memory can), so for those the largest of sysfs and sysconf's figure (the
// processor's own report of its caches) is taken.
inline std::int64_t last_level_cache_bytes(bool several_processors = false) {
    if (const char* env = std::getenv("BENCH_LLC_BYTES")) {
        const long long v = std::atoll(env);
        if (v > 0) return v;
    }
    std::int64_t best = 0;
    for (int i = 0; i < 8; ++i) {
        std::ifstream f("/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i) + "/size");
        std::string s;
        if (!(f >> s) || s.empty()) continue;
        std::int64_t v = std::atoll(s.c_str());
        const char unit = s.back();
        if (unit == 'K') v <<= 10;
        if (unit == 'M') v <<= 20;
        best = std::max(best, v);
    }
#ifdef _SC_LEVEL3_CACHE_SIZE
    if (best == 0 || several_processors)
        best = std::max<std::int64_t>(best, sysconf(_SC_LEVEL3_CACHE_SIZE));
#endif
    return best > 0 ? best : (std::int64_t(32) << 20);
}

// Copies of a row's frames in a ring: at least two, and together at least
// three times the last-level cache. bytes is what one call reads and writes;
// several_processors for a row whose call runs on more than one processor.
inline int ring_length(std::int64_t bytes, bool several_processors = false) {
    const std::int64_t want = 3 * last_level_cache_bytes(several_processors);
    const std::int64_t n = (want + bytes - 1) / std::max<std::int64_t>(bytes, 1);
    return static_cast<int>(std::clamp<std::int64_t>(n, 2, 4096));
}

// A ring of n copies of one frame (the first built from args, the others
// copied from it, so every copy holds the same picture and every page is
// touched before the clock starts). next() hands out the copies in turn.
template <class Frame>
class Ring {
public:
    template <class... Args>
    explicit Ring(int n, Args&&... args) {
        frames_.reserve(static_cast<std::size_t>(n));
        frames_.emplace_back(std::forward<Args>(args)...);
        for (int i = 1; i < n; ++i) frames_.push_back(frames_.front());
    }
    Frame& next() {
        Frame& f = frames_[pos_];
        pos_ = (pos_ + 1) % frames_.size();
        return f;
    }
    Frame& operator[](std::size_t i) { return frames_[i]; }
    std::size_t size() const { return frames_.size(); }

private:
    std::vector<Frame> frames_;
    std::size_t pos_ = 0;
};

}  // namespace vframe_bench

#endif  // VFRAME_BENCH_FRAME_RING_H
