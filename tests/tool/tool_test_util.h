// Helpers for the tool's tests: a temporary folder removed afterwards, whole
// file reads and writes, seeded random frames and plane-order conversions.
#ifndef VFRAME_TOOL_TEST_UTIL_H
#define VFRAME_TOOL_TEST_UTIL_H

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "frame.h"

namespace vframe_tool_test {

// Gives tests a scratch folder that lives as long as its TempDir object, and builds test video in
// memory. Files and frames are held as byte strings, so the output of one helper can be passed to
// the next. The frame helpers assume unpadded frames laid end to end, each a luma plane followed
// by two chroma planes of equal size.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/vframe-tool-test-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so name has to be a writable array. If it
        // fails, path_ stays empty and the destructor removes nothing.
        if (mkdtemp(name)) path_ = name;
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names in the folder, hidden ones included, sorted.
    std::vector<std::string> list(const std::string& sub = "") const {
        std::vector<std::string> names;
        if (DIR* d = opendir((sub.empty() ? path_ : path_ + "/" + sub).c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(d);
        }
        // readdir gives names in no set order; sorting lets a test compare them with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

inline std::string read_file(const std::string& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

inline void write_file(const std::string& path, const std::string& data) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
}

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Packed I420 bytes of frames random frames of size s, from seed.
inline std::string random_i420(vframe_tool::FrameSize s, int frames, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(static_cast<std::size_t>(vframe_tool::frame_bytes(s)) * frames, '\0');
    // The output of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on every
    // platform.
    for (auto& c : out) c = static_cast<char>(rng() & 0xFF);
    return out;
}

// The same frames with the two chroma planes exchanged (I420 <-> YV12).
inline std::string swap_chroma_planes(const std::string& frames, vframe_tool::FrameSize s) {
    const std::size_t luma = static_cast<std::size_t>(s.width) * s.height;
    const std::size_t chroma = static_cast<std::size_t>(vframe_tool::chroma_extent(s.width)) *
                               vframe_tool::chroma_extent(s.height);
    const std::size_t per_frame = luma + 2 * chroma;
    std::string out = frames;
    // Only whole frames are changed; leftover bytes at the end stay as copied.
    for (std::size_t f = 0; f + per_frame <= frames.size(); f += per_frame) {
        // Both replacements read from frames, not out, so the second still finds the original
        // first chroma plane after this one has overwritten it. The lengths match, so later
        // offsets hold.
        out.replace(f + luma, chroma, frames, f + luma + chroma, chroma);
        out.replace(f + luma + chroma, chroma, frames, f + luma, chroma);
    }
    return out;
}

// The same frames with the chroma planes interleaved into one plane of pairs:
// U,V (NV12) or, with vu, V,U (NV21).
inline std::string interleave_chroma(const std::string& frames, vframe_tool::FrameSize s,
                                     bool vu = false) {
    const std::size_t luma = static_cast<std::size_t>(s.width) * s.height;
    const std::size_t chroma = static_cast<std::size_t>(vframe_tool::chroma_extent(s.width)) *
                               vframe_tool::chroma_extent(s.height);
    const std::size_t per_frame = luma + 2 * chroma;
    std::string out = frames;
    for (std::size_t f = 0; f + per_frame <= frames.size(); f += per_frame)
        for (std::size_t i = 0; i < chroma; ++i) {
            // With luma 8 and chroma 2, i = 0 writes bytes 8 and 9, and i = 1 then needs the
            // original byte 9. Reading from frames rather than out keeps it intact.
            const char u = frames[f + luma + i], v = frames[f + luma + chroma + i];
            out[f + luma + 2 * i] = vu ? v : u;
            out[f + luma + 2 * i + 1] = vu ? u : v;
        }
    return out;
}

// The header must bring its own newline, and frame_bytes must be above zero for the loop to
// advance. A short last frame is kept: 12 bytes with frame_bytes 5 give frames of 5, 5 and 2
// bytes.
inline std::string y4m_stream(const std::string& header, const std::string& frames,
                              std::size_t frame_bytes) {
    std::string out = header;
    for (std::size_t f = 0; f < frames.size(); f += frame_bytes)
        out += "FRAME\n" + frames.substr(f, frame_bytes);
    return out;
}

}  // namespace vframe_tool_test

#endif  // VFRAME_TOOL_TEST_UTIL_H
