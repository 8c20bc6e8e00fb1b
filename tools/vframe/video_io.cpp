#include "video_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "png_writer.h"
#include "tool_error.h"

namespace vframe_tool {

namespace {

// Input buffer: small, so that whole planes are read straight into the frame
// rather than copied through it.
constexpr std::size_t kStreamBuffer = 64 << 10;

std::string display_name(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

std::string system_message(int err) {
    return std::strerror(err);
}

bool ends_with(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char a = s[s.size() - tail.size() + i];
        const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
        if (lower != tail[i]) return false;
    }
    return true;
}

// Printable excerpt of bytes that should have been a header.
std::string excerpt(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 24)) out += (c >= 32 && c < 127) ? c : '?';
    return out;
}

// A pipe of the default 64 KiB makes the two processes take turns for every
// few rows of a frame; a wider one lets whole planes through per wake-up.
// Best effort: the kernel may refuse, which only costs speed.
void widen_pipe(int fd) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

// Reads up to n bytes; returns how many arrived before the end of the stream.
std::size_t read_fully(std::FILE* f, unsigned char* data, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const std::size_t r = std::fread(data + got, 1, n - got, f);
        if (r == 0) break;
        got += r;
    }
    return got;
}

// --- sources ----------------------------------------------------------------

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
    explicit StreamSource(const std::string& name) : name_(display_name(name)) {
        if (name == "-") {
            file_ = stdin;
        } else {
            file_ = std::fopen(name.c_str(), "rb");
            if (!file_) throw data_error("cannot open " + name + ": " + system_message(errno));
            owned_ = true;
        }
        std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
        struct stat st {};
        if (fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) length_ = st.st_size;
        widen_pipe(fileno(file_));
    }
    ~StreamSource() override {
        if (owned_) std::fclose(file_);
    }

protected:
    // Reads one frame's planes in the given order; false at a clean end.
    bool read_planes(Frame& frame, PlaneOrder order, std::int64_t index) {
        const std::size_t luma = frame.luma_bytes(), chroma = frame.chroma_bytes();
        unsigned char* second = order == PlaneOrder::kI420 ? frame.u() : frame.v();
        unsigned char* third = order == PlaneOrder::kI420 ? frame.v() : frame.u();
        std::size_t got = read_fully(file_, frame.y(), luma);
        if (got == luma) got += read_fully(file_, second, chroma);
        if (got == luma + chroma) got += read_fully(file_, third, chroma);
        if (std::ferror(file_))
            throw data_error("cannot read " + name_ + ": " + system_message(errno));
        if (got == frame.bytes()) return true;
        if (got == 0 && !frame_started_) return false;
        throw truncated(index, frame.bytes() - got, frame.bytes());
    }

    ToolError truncated(std::int64_t index, std::size_t missing, std::size_t total) const {
        return data_error(name_ + ": frame " + std::to_string(index + 1) +
                          " is truncated: " + std::to_string(missing) + " of " +
                          std::to_string(total) + " bytes missing");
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
            case LineEnd::kNewline:
                break;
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
        const int first = std::getc(file_);
        if (first == EOF) {
            if (std::ferror(file_))
                throw data_error("cannot read " + name_ + ": " + system_message(errno));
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
        if (end == LineEnd::kEndOfStream && (is_marker || marker_prefix))
            throw data_error(name_ + ": " + frame_name +
                             " is truncated: its FRAME header ends without a newline");
        if (end == LineEnd::kTooLong)
            throw data_error(name_ + ": " + frame_name + ": FRAME header longer than " +
                             std::to_string(kY4mMaxHeaderLine) + " bytes");
        if (!is_marker)
            throw data_error(name_ + ": " + frame_name + ": expected a FRAME header, found '" +
                             excerpt(marker) + "'");
        // After a FRAME header even an immediate end of the stream is a
        // truncated frame.
        frame_started_ = true;
        read_planes(frame, PlaneOrder::kI420, index_);
        frame_started_ = false;
        ++index_;
        return true;
    }

private:
    enum class LineEnd { kNewline, kEndOfStream, kTooLong };

    // Appends bytes up to a newline (not stored) to line.
    LineEnd read_line(std::string& line) {
        for (;;) {
            const int c = std::getc(file_);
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
        info_.kind = order == PlaneOrder::kI420 ? "raw I420" : "raw YV12";
        info_.header.size = size;
        info_.has_rate = false;
        const std::int64_t per_frame = frame_bytes(size);
        if (length_ >= 0) {
            const std::int64_t rest = length_ % per_frame;
            if (rest != 0)
                throw data_error(name_ + ": file length " + std::to_string(length_) +
                                 " bytes does not match frame size " + to_string(size) + " (" +
                                 std::to_string(per_frame) + " bytes per frame): frame " +
                                 std::to_string(length_ / per_frame + 1) + " would be missing " +
                                 std::to_string(per_frame - rest) + " bytes");
            info_.frame_count = length_ / per_frame;
        }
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

// --- outputs ----------------------------------------------------------------

// The temporary file a signal must remove; one at a time.
char g_temp_path[4096];
volatile std::sig_atomic_t g_temp_active = 0;

void on_fatal_signal(int sig) {
    if (g_temp_active) unlink(g_temp_path);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void make_parent_folders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            throw data_error("cannot write " + path + ": cannot create folder " + folder + ": " +
                             system_message(errno));
    }
}

std::string output_display_name(const std::string& name) {
    return name == "-" ? "standard output" : name;
}

class VideoSink : public FrameSink {
public:
    VideoSink(const std::string& name, const Y4mHeader& header, bool y4m, PlaneOrder order)
        : out_(name), size_(header.size), y4m_(y4m), order_(order) {
        if (y4m_) {
            const std::string line = format_y4m_header(header);
            out_.write(line.data(), line.size());
        }
    }
    void write(const Frame& f) override {
        const bool i420 = order_ == PlaneOrder::kI420;
        out_.write({{"FRAME\n", y4m_ ? 6 : 0},
                    {f.y(), f.luma_bytes()},
                    {i420 ? f.u() : f.v(), f.chroma_bytes()},
                    {i420 ? f.v() : f.u(), f.chroma_bytes()}});
        ++frames_;
    }
    void finish() override { out_.commit(); }
    std::string summary() const override {
        return "wrote " + std::to_string(frames_) + (frames_ == 1 ? " frame " : " frames ") +
               to_string(size_) + " to " + output_display_name(out_.path());
    }

private:
    OutputFile out_;
    FrameSize size_;
    bool y4m_;
    PlaneOrder order_;
    std::int64_t frames_ = 0;
};

class PngSink : public FrameSink {
public:
    PngSink(const std::string& name, FrameSize size)
        : name_(name), size_(size), pattern_(is_png_pattern(name)) {
        if (name == "-") throw usage_error("PNG pictures cannot go to standard output");
        if (!pattern_) single_.reset(new OutputFile(name));
    }
    ~PngSink() override {
        if (!finished_)
            for (const auto& path : written_) unlink(path.c_str());
    }
    void write(const Frame& f) override {
        ++frames_;
        if (!pattern_) {
            encode(*single_, f);
            return;
        }
        OutputFile out(expand_png_pattern(name_, frames_));
        encode(out, f);
        out.commit();
        written_.push_back(out.path());
    }
    bool wants_more() const override { return pattern_ || frames_ == 0; }
    void finish() override {
        if (single_) single_->commit();
        finished_ = true;
    }
    std::string summary() const override {
        if (!pattern_) return "wrote frame 1 (" + to_string(size_) + ") as PNG picture " + name_;
        if (written_.empty()) return "wrote no PNG pictures";
        return "wrote " + std::to_string(written_.size()) + " PNG pictures " + to_string(size_) +
               ": " + written_.front() + (written_.size() > 1 ? " ... " + written_.back() : "");
    }

private:
    static void encode(OutputFile& out, const Frame& f) {
        std::string message;
        if (!write_png(out.file(), f, message))
            throw data_error("cannot write " + out.path() + ": " + message);
    }

    std::string name_;
    FrameSize size_;
    bool pattern_;
    std::unique_ptr<OutputFile> single_;
    std::vector<std::string> written_;
    std::int64_t frames_ = 0;
    bool finished_ = false;
};

}  // namespace

std::optional<VideoFormat> format_from_name(const std::string& name) {
    if (ends_with(name, ".y4m")) return VideoFormat::kY4m;
    if (ends_with(name, ".yuv")) return VideoFormat::kRaw;
    if (ends_with(name, ".png")) return VideoFormat::kPng;
    return std::nullopt;
}

std::unique_ptr<FrameSource> open_source(const InputOptions& request) {
    if (is_testsrc_name(request.name))
        return std::make_unique<TestsrcSource>(parse_testsrc(request.name));
    std::optional<VideoFormat> format = format_from_name(request.name);
    if (!format) format = request.format;
    if (!format && request.name == "-") format = VideoFormat::kY4m;
    if (!format)
        throw usage_error("cannot tell the format of " + request.name +
                          ": name it .y4m or .yuv, or give --format y4m|yuv");
    if (*format == VideoFormat::kPng)
        throw usage_error(request.name + ": PNG pictures are not read, only written");
    if (*format == VideoFormat::kY4m) return std::make_unique<Y4mSource>(request.name);
    if (!request.size)
        throw usage_error(display_name(request.name) +
                          ": raw video needs its frame size, e.g. -s 1920x1080");
    return std::make_unique<RawSource>(request.name, *request.size, request.order);
}

void refuse_terminal_output(const std::string& path) {
    if (path == "-" && isatty(STDOUT_FILENO))
        throw usage_error(
            "refusing to write video to a terminal: redirect standard output or "
            "name an output file");
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    if (path == "-") {
        refuse_terminal_output(path);
        fd_ = STDOUT_FILENO;
        is_stdout_ = true;
        widen_pipe(fd_);
        return;
    }
    make_parent_folders(path);
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "." + base + ".vframe-XXXXXX";
    std::vector<char> buffer(temp.begin(), temp.end());
    buffer.push_back('\0');
    fd_ = mkstemp(buffer.data());
    if (fd_ < 0) throw data_error("cannot write " + path + ": " + system_message(errno));
    temp_path_ = buffer.data();
    if (temp_path_.size() < sizeof g_temp_path) {
        std::memcpy(g_temp_path, temp_path_.c_str(), temp_path_.size() + 1);
        g_temp_active = 1;
    }
    // mkstemp makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile() {
    if (is_stdout_) return;
    if (file_)
        std::fclose(file_);
    else if (fd_ >= 0)
        close(fd_);
    if (!temp_path_.empty()) {
        unlink(temp_path_.c_str());
        g_temp_active = 0;
    }
}

std::FILE* OutputFile::file() {
    if (!file_) {
        file_ = fdopen(fd_, "wb");
        if (!file_) throw data_error("cannot write " + path_ + ": " + system_message(errno));
    }
    return file_;
}

void OutputFile::write(std::initializer_list<std::pair<const void*, std::size_t>> pieces) {
    iovec vec[8];
    int count = 0;
    for (const auto& piece : pieces)
        if (piece.second > 0 && count < 8)
            vec[count++] = {const_cast<void*>(piece.first), piece.second};
    iovec* next = vec;
    while (count > 0) {
        const ssize_t n = writev(fd_, next, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw data_error("cannot write " + output_display_name(path_) + ": " +
                             system_message(n < 0 ? errno : EIO));
        // Step past what was written; a partial write resumes mid-piece.
        std::size_t done = static_cast<std::size_t>(n);
        while (count > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
}

void OutputFile::commit() {
    if (is_stdout_) return;
    bool failed = false;
    int err = 0;
    if (file_) {
        failed = std::ferror(file_) || std::fflush(file_) != 0;
        err = errno;
        failed = (std::fclose(file_) != 0) || failed;
        if (!err) err = errno;
        file_ = nullptr;
    } else {
        failed = close(fd_) != 0;
        err = errno;
    }
    fd_ = -1;
    if (failed) throw data_error("cannot write " + path_ + ": " + system_message(err));
    if (std::rename(temp_path_.c_str(), path_.c_str()) != 0)
        throw data_error("cannot write " + path_ + ": " + system_message(errno));
    temp_path_.clear();
    g_temp_active = 0;
}

std::unique_ptr<FrameSink> open_sink(const OutputOptions& request, const Y4mHeader& header) {
    std::optional<VideoFormat> format = format_from_name(request.name);
    if (!format) format = request.format;
    if (!format && request.name == "-") format = VideoFormat::kY4m;
    if (!format)
        throw usage_error("cannot tell the format of " + request.name +
                          ": name it .y4m, .yuv or .png, or give --format y4m|yuv");
    if (*format == VideoFormat::kPng) return std::make_unique<PngSink>(request.name, header.size);
    const bool y4m = *format == VideoFormat::kY4m;
    return std::make_unique<VideoSink>(request.name, header, y4m,
                                       y4m ? PlaneOrder::kI420 : request.order);
}

void install_cleanup_on_signals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, on_fatal_signal);
}

}  // namespace vframe_tool
