#include "frame_source.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "file_ops.h"
#include "process_guard.h"
#include "testsrc.h"
#include "tool_error.h"

namespace vframe_tool {

namespace {

// Input buffer: small, so that whole planes are read straight into the frame
// rather than copied through it.
constexpr std::size_t kStreamBuffer = 64 << 10;

ToolError read_error(const std::string& name, int err) {
    return data_error("cannot read " + name + ": " + system_message(err));
}

ToolError folder_error(const std::string& name) {
    return data_error(name + " is a folder, not a video file");
}

// Printable excerpt of bytes that should have been a header.
std::string excerpt(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 24)) out += (c >= 32 && c < 127) ? c : '?';
    return out;
}

// True when a stdio read stopped only because a non-blocking descriptor had
// nothing yet or a signal came; then waits and clears the error for a retry.
bool retry_read(std::FILE* f) {
    if (!std::ferror(f) || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        return false;
    if (errno != EINTR) {
        pollfd p{fileno(f), POLLIN, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
    }
    std::clearerr(f);
    return true;
}

// Reads up to n bytes; returns how many arrived before the end of the stream.
std::size_t read_fully(std::FILE* f, unsigned char* data, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const std::size_t r = std::fread(data + got, 1, n - got, f);
        got += r;
        if (r == 0 && !retry_read(f)) break;
    }
    return got;
}

int read_byte(std::FILE* f) {
    for (;;) {
        const int c = std::getc(f);
        if (c != EOF || !retry_read(f)) return c;
    }
}

class TestsrcSource : public FrameSource {
public:
    explicit TestsrcSource(const TestsrcParams& request) : params_(request) {
        info_.kind = "test picture";
        info_.header.size = request.size;
        info_.header.aspect = "1:1";
        info_.frame_count = request.frames;
    }
    bool read(Frame& frame) override {
        if (next_ >= params_.frames) return false;
        draw_testsrc(frame, next_++);
        return true;
    }

private:
    TestsrcParams params_;
    std::int64_t next_ = 0;
};

// Shared by the file sources: the open stream, its name and, for regular
// files, its length.
class StreamSource : public FrameSource {
public:
    explicit StreamSource(const std::string& name) : name_(input_display_name(name)) {
        if (name == "-") {
            if (standard_descriptor_closed(0)) throw data_error("standard input is closed");
            file_ = stdin;
        } else {
            file_ = std::fopen(name.c_str(), "rbe");
            if (!file_) throw data_error("cannot open " + name + ": " + system_message(errno));
            owned_ = true;
        }
        std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
        struct stat st {};
        if (fstat(fileno(file_), &st) == 0) {
            if (S_ISDIR(st.st_mode)) throw folder_error(name_);
            if (S_ISREG(st.st_mode)) {
                length_ = st.st_size;
                remember_input_file(st);
            }
        }
        widen_pipe(fileno(file_));
    }
    ~StreamSource() override {
        if (owned_) std::fclose(file_);
    }

protected:
    // Reads one frame's planes in the given order; false at the end of the
    // stream, with truncation_ set when it ends inside the frame. NV12 and
    // NV21 frames are read as they lie: Y, then the plane of pairs.
    bool read_planes(Frame& frame, PlaneOrder order, std::int64_t index) {
        std::size_t got = 0;
        if (interleaved(order)) {
            got = read_fully(file_, frame.data(), frame.bytes());
        } else {
            const std::size_t luma = frame.luma_bytes(), chroma = frame.chroma_bytes();
            unsigned char* second = order == PlaneOrder::kI420 ? frame.u() : frame.v();
            unsigned char* third = order == PlaneOrder::kI420 ? frame.v() : frame.u();
            got = read_fully(file_, frame.y(), luma);
            if (got == luma) got += read_fully(file_, second, chroma);
            if (got == luma + chroma) got += read_fully(file_, third, chroma);
        }
        if (std::ferror(file_)) throw read_error(name_, errno);
        if (got == frame.bytes()) return true;
        if (got > 0 || frame_started_)
            truncation_ = {index + 1, std::to_string(frame.bytes() - got) + " of " +
                                          std::to_string(frame.bytes()) + " bytes missing"};
        return false;
    }

    std::string name_;
    std::FILE* file_ = nullptr;
    bool owned_ = false;
    std::int64_t length_ = -1;  // bytes, for regular files
    bool frame_started_ = false;
};

class Y4mSource : public StreamSource {
public:
    explicit Y4mSource(const std::string& name) : StreamSource(name) {
        std::string line;
        switch (read_line(line)) {
            case LineEnd::kNewline: break;
            case LineEnd::kEndOfStream:
                if (line.empty()) throw data_error(name_ + ": empty input, no Y4M header");
                throw data_error(name_ + ": malformed Y4M header: no newline after '" +
                                 excerpt(line) + "'");
            case LineEnd::kTooLong:
                throw data_error(name_ + ": malformed Y4M header: longer than " +
                                 std::to_string(kY4mMaxHeaderLine) + " bytes");
        }
        info_.kind = "YUV4MPEG2";
        info_.header = parse_y4m_header(line, name_);
        // Exact for streams whose frame headers carry no parameters, which is
        // what FFmpeg and x264 write; unknown otherwise.
        const std::int64_t per_frame = 6 + frame_bytes(info_.header.size);
        const std::int64_t body = length_ - static_cast<std::int64_t>(line.size()) - 1;
        if (length_ >= 0 && body >= 0 && body % per_frame == 0)
            info_.frame_count = body / per_frame;
    }

    bool read(Frame& frame) override {
        const int first = read_byte(file_);
        if (first == EOF) {
            if (std::ferror(file_)) throw read_error(name_, errno);
            return false;
        }
        std::string marker(1, static_cast<char>(first));
        const LineEnd end = first == '\n' ? LineEnd::kNewline : read_line(marker);
        if (first == '\n') marker.clear();
        const std::string frame_name = "frame " + std::to_string(index_ + 1);
        const bool is_marker =
            marker.compare(0, 5, kY4mFrameMarker) == 0 && (marker.size() == 5 || marker[5] == ' ');
        const bool marker_prefix =
            std::string(kY4mFrameMarker).compare(0, marker.size(), marker) == 0;
        if (end == LineEnd::kEndOfStream && (is_marker || marker_prefix)) {
            truncation_ = {index_ + 1, "the end of its FRAME header and all " +
                                           std::to_string(frame.bytes()) + " bytes missing"};
            return false;
        }
        if (end == LineEnd::kTooLong)
            throw data_error(name_ + ": " + frame_name + ": FRAME header longer than " +
                             std::to_string(kY4mMaxHeaderLine) + " bytes");
        if (!is_marker)
            throw data_error(name_ + ": " + frame_name + ": expected a FRAME header, found '" +
                             excerpt(marker) + "'");
        frame_interlace_.clear();
        if (info_.header.interlace == 'm') read_frame_interlace(marker, frame_name);
        // After a FRAME header even an immediate end of the stream is a
        // truncated frame.
        frame_started_ = true;
        if (!read_planes(frame, PlaneOrder::kI420, index_)) return false;
        frame_started_ = false;
        ++index_;
        return true;
    }

private:
    enum class LineEnd { kNewline, kEndOfStream, kTooLong };

    // The I parameter among a FRAME header's space-separated parameters.
    void read_frame_interlace(const std::string& marker, const std::string& frame_name) {
        std::size_t pos = 5;
        while (pos < marker.size()) {
            std::size_t end = marker.find(' ', pos);
            if (end == std::string::npos) end = marker.size();
            if (marker[pos] == 'I') {
                const std::string value = marker.substr(pos + 1, end - pos - 1);
                if (!is_frame_interlace(value))
                    throw data_error(name_ + ": " + frame_name + ": bad interlacing 'I" + value +
                                     "' in its FRAME header");
                frame_interlace_ = value;
            }
            pos = end + 1;
        }
    }

    // Appends bytes up to a newline (not stored) to line.
    LineEnd read_line(std::string& line) {
        for (;;) {
            const int c = read_byte(file_);
            if (c == EOF) return LineEnd::kEndOfStream;
            if (c == '\n') return LineEnd::kNewline;
            line += static_cast<char>(c);
            if (line.size() >= kY4mMaxHeaderLine) return LineEnd::kTooLong;
        }
    }

    std::int64_t index_ = 0;
};

class RawSource : public StreamSource {
public:
    RawSource(const std::string& name, FrameSize size, PlaneOrder order)
        : StreamSource(name), order_(order) {
        info_.kind = std::string("raw ") + pix_fmt_label(order);
        info_.header.size = size;
        info_.layout = held_layout(order);
        info_.has_rate = false;
        // Whole frames; a part frame at the end is reported as it is reached.
        if (length_ >= 0) info_.frame_count = length_ / frame_bytes(size);
    }
    bool read(Frame& frame) override {
        if (!read_planes(frame, order_, index_)) return false;
        ++index_;
        return true;
    }

private:
    PlaneOrder order_;
    std::int64_t index_ = 0;
};

}  // namespace

std::unique_ptr<FrameSource> open_source(const InputOptions& request) {
    if (is_testsrc_name(request.name))
        return std::make_unique<TestsrcSource>(parse_testsrc(request.name));
    struct stat st {};
    if (request.name != "-" && stat(request.name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw folder_error(request.name);
    const std::optional<VideoFormat> format = resolve_format(request.name, request.format);
    if (!format) throw unknown_format_error(request.name, false);
    if (*format == VideoFormat::kPng)
        throw usage_error(request.name + ": PNG pictures are not read, only written");
    if (*format == VideoFormat::kY4m) {
        try {
            return std::make_unique<Y4mSource>(request.name);
        } catch (const ToolError& e) {
            // Standard input read as Y4M only because nothing said otherwise.
            if (request.name != "-" || request.format || e.status() != kExitData) throw;
            const std::string what = e.what();
            if (what.find("not a YUV4MPEG2 stream") == std::string::npos &&
                what.find("no newline") == std::string::npos &&
                what.find("longer than") == std::string::npos)
                throw;
            throw data_error(what + "; for raw video on standard input add --in-format yuv -s WxH");
        }
    }
    if (!request.size)
        throw usage_error(input_display_name(request.name) +
                          ": raw video needs its frame size, e.g. -s 1920x1080");
    return std::make_unique<RawSource>(request.name, *request.size, request.order);
}

}  // namespace vframe_tool
