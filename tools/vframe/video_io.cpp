#include "video_io.h"

#include <fcntl.h>
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "command_line.h"
#include "png_writer.h"
#include "tool_error.h"

namespace vframe_tool {

namespace {

// Input buffer: small, so that whole planes are read straight into the frame
// rather than copied through it.
constexpr std::size_t kStreamBuffer = 64 << 10;

std::string display_name(const std::string& name) { return name == "-" ? "standard input" : name; }

std::string system_message(int err) { return std::strerror(err); }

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

// True when a stdio read stopped only because a non-blocking descriptor had
// nothing yet or a signal came; then waits and clears the error for a retry.
bool retry_read(std::FILE* f) {
    // errno has to come straight from the failed read, so no other call may slip in before this
    // one. A plain end of the stream leaves ferror unset and returns false. EINTR needs no wait;
    // the other two wait in poll without a time limit.
    if (!std::ferror(f) || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        return false;
    if (errno != EINTR) {
        pollfd p{fileno(f), POLLIN, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
    }
    // Callers test ferror to tell a real error from the end of the stream, so a flag left by a
    // temporary stop would later look like a failure.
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

// Facts about the standard descriptors and the input, kept for the outputs.
bool g_standard_closed[3] = {false, false, false};
// Device and inode identify a file whatever name it was reached by. The StreamSource constructor
// records them for a regular input, standard input included, and the OutputFile constructor
// compares them when it writes directly.
bool g_have_input_identity = false;
dev_t g_input_device = 0;
ino_t g_input_inode = 0;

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
            if (g_standard_closed[0]) throw data_error("standard input is closed");
            file_ = stdin;
        } else {
            file_ = std::fopen(name.c_str(), "rbe");
            if (!file_) throw data_error("cannot open " + name + ": " + system_message(errno));
            owned_ = true;
        }
        std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
        struct stat st {};
        if (fstat(fileno(file_), &st) == 0) {
            // A folder opens for reading without an error and would fail only at the first read,
            // with a less helpful message.
            if (S_ISDIR(st.st_mode)) throw data_error(name_ + " is a folder, not a video file");
            if (S_ISREG(st.st_mode)) {
                // Pipes and devices keep the length at -1, which the subclasses take as unknown.
                length_ = st.st_size;
                g_have_input_identity = true;
                g_input_device = st.st_dev;
                g_input_inode = st.st_ino;
            }
        }
        widen_pipe(fileno(file_));
    }
    ~StreamSource() override {
        if (owned_) std::fclose(file_);
    }

protected:
    // Reads one frame's planes in the given order; false at the end of the
    // stream, with truncation_ set when it ends inside the frame.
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
        info_.kind = order == PlaneOrder::kI420 ? "raw I420" : "raw YV12";
        info_.header.size = size;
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

// --- outputs ----------------------------------------------------------------

// What a signal must remove: the temporary file of the output being written
// and the temporary folder of a picture-pattern run. Plain storage, read by
// the handler.
char g_temp_path[4096];
volatile std::sig_atomic_t g_temp_active = 0;
char g_temp_folder[4096];
volatile std::sig_atomic_t g_temp_folder_active = 0;

// The flag is down while the path is copied, so the handler cannot act on a half-written name. A
// path that does not fit with its terminating zero leaves the flag down, and the handler then
// skips it.
void remember(char* slot, volatile std::sig_atomic_t& active, const std::string& path) {
    active = 0;
    if (path.size() >= 4096) return;
    std::memcpy(slot, path.c_str(), path.size() + 1);
    active = 1;
}

// Empties and removes a folder using system calls only, so that the signal
// handler may call it.
void remove_folder(const char* path) {
    const int dir = open(path, O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            // opendir and readdir allocate memory, which a signal handler must not do, so the
            // entries are fetched by the raw system call. The buffer is aligned for the 64-bit
            // fields of the records.
            const long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                const char* name = entry->d_name;
                if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
                    unlinkat(dir, name, 0);
                at += entry->d_reclen;
            }
        }
        close(dir);
    }
    rmdir(path);
}

// Restoring the default action and raising the signal again lets the process end by that signal,
// which the parent sees in its wait status. The raised signal stays pending until the handler
// returns, since it is blocked while its own handler runs.
void on_fatal_signal(int sig) {
    if (g_temp_active) unlink(g_temp_path);
    if (g_temp_folder_active) remove_folder(g_temp_folder);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Holds back the ending signals while files are put into place, so that an
// interruption leaves either the old files or all of the new ones.
class SignalBlock {
public:
    // Signals that arrive in the meantime stay pending and are delivered when the destructor
    // restores the earlier mask. Restoring it, rather than unblocking all, keeps nested use
    // correct.
    SignalBlock() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_;
};

std::string output_display_name(const std::string& name) {
    return name == "-" ? "standard output" : name;
}

ToolError write_error(const std::string& name, int err) {
    return data_error("cannot write " + output_display_name(name) + ": " + system_message(err));
}

// Waits until fd is ready after EAGAIN on a non-blocking descriptor.
void wait_ready(int fd, short events) {
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

// The descriptor a name stands for: /dev/stdout, /dev/fd/N, /proc/self/fd/N.
int descriptor_of_name(const std::string& name) {
    // These names are served by duplicating the descriptor. Opened as files, /dev/stdout
    // redirected to a regular file would lead to that file being replaced by a rename, or written
    // from its start instead of at the current offset.
    if (name == "-" || name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::size_t n = std::strlen(prefix);
        int fd = 0;
        if (name.compare(0, n, prefix) == 0 && parse_decimal(name.substr(n), fd)) return fd;
    }
    return -1;
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary file in folder; short, so that a name near the system's limit
// still has room beside it.
int make_temp_file(const std::string& folder, std::string& path) {
    std::string temp = folder + "/.vframe-XXXXXX";
    std::vector<char> buffer(temp.begin(), temp.end());
    buffer.push_back('\0');
    // mkostemp replaces the XXXXXX in the buffer itself, so it needs a writable, zero-terminated
    // copy. The file is new and open to its owner alone; callers that keep it set the final
    // permissions.
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd >= 0) path = buffer.data();
    return fd;
}

// Where a chain of symlinks ending at a missing file leads; path itself when
// it is no symlink.
std::string dangling_link_target(std::string path) {
    // The bound ends the walk on links that form a loop. readlink adds no terminating zero, and a
    // result that fills the buffer may be cut short, so it is not followed.
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[4096];
        const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) return path;
        const std::string link(buffer, static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : folder_of(path) + "/" + link;
    }
    return path;
}

// Copies bytes begin to end of from to the same place in to; 0 or the error.
int copy_bytes(int from, int to, off_t begin, off_t end) {
    char buffer[1 << 16];
    for (off_t at = begin; at < end;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<off_t>(end - at, static_cast<off_t>(sizeof buffer)));
        const ssize_t n = pread(from, buffer, want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = pwrite(to, buffer + done, static_cast<std::size_t>(n - done), at);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return w < 0 ? errno : EIO;
            done += w;
            at += w;
        }
    }
    return 0;
}

// reserve_space's answer for a file it cannot make room in safely.
constexpr int kNoReservation = -1;

// Makes sure that the new_size bytes of source can be written over out
// (described by old) without running out of space, changing none of out's
// bytes. Returns 0, or the error with out as it was. A file system without
// reservations gets the bytes beyond the old end written first, from source;
// rewriting the blocks the file already holds then needs no more space,
// unless it holds less than its length (holes, compression): refused.
int reserve_space(int out, const struct stat& old, int source, off_t new_size) {
    const off_t need = std::max(old.st_size, new_size);
    if (need == 0) return 0;
    int err = 0;
    while ((err = fallocate(out, 0, 0, need) == 0 ? 0 : errno) == EINTR) {
    }
    if (err == EOPNOTSUPP || err == ENOSYS || err == EINVAL) {
        if (static_cast<off_t>(old.st_blocks) * 512 < old.st_size) return kNoReservation;
        err = copy_bytes(source, out, old.st_size, new_size);
    }
    if (err) {
        struct stat st {};
        if (fstat(out, &st) == 0 && st.st_size != old.st_size) (void)!ftruncate(out, old.st_size);
    }
    return err;
}

mode_t new_file_mode() {
    // umask reports the old mask only while setting a new one, so the old one is put back at once.
    // With 022 the result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives a replacement what the user set on the file it replaces: owner and
// group where permitted (the group alone otherwise), then the permission bits.
void copy_owner_and_mode(int fd, const struct stat& old) {
    // Failing both leaves the user's own owner and group: the best allowed.
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    // The mode comes last because a change of owner can clear the set-user-ID and set-group-ID
    // bits.
    fchmod(fd, old.st_mode & 07777);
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
    void write(const Frame& f) override { write_with_interlace(f, std::string()); }
    void write_with_interlace(const Frame& f, const std::string& interlace) override {
        const bool i420 = order_ == PlaneOrder::kI420;
        const std::string marker = interlace.empty() ? "FRAME\n" : "FRAME I" + interlace + "\n";
        out_.write({{marker.data(), y4m_ ? marker.size() : 0},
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

// One picture, or one per frame for a pattern. A pattern run writes its
// pictures into a temporary folder and moves them all into place at the end,
// so that a failed or interrupted run leaves the pictures of an earlier run
// as they were.
class PngSink : public FrameSink {
public:
    PngSink(const std::string& name, FrameSize size)
        : name_(name), size_(size), pattern_(is_png_pattern(name)) {
        if (name == "-") throw usage_error("PNG pictures cannot go to standard output");
        if (!pattern_) single_.reset(new OutputFile(expand_png_pattern(name, 0)));
    }
    ~PngSink() override {
        if (!folder_.empty()) {
            remove_folder(folder_.c_str());
            g_temp_folder_active = 0;
        }
    }
    void write(const Frame& f) override {
        ++frames_;
        if (!pattern_) {
            encode(single_->file(), single_->path(), f);
            return;
        }
        const std::string final_path = expand_png_pattern(name_, frames_);
        if (folder_.empty()) make_folder(final_path);
        const std::string temp = folder_ + "/" + std::to_string(frames_);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!file) throw write_error(final_path, errno);
        try {
            encode(file, final_path, f);
        } catch (...) {
            std::fclose(file);
            throw;
        }
        const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
        const int err = errno;
        if (std::fclose(file) != 0 || !flushed) throw write_error(final_path, err ? err : EIO);
        finals_.push_back(final_path);
    }
    bool wants_more() const override { return pattern_ || frames_ == 0; }
    void finish() override {
        if (single_) {
            single_->commit();
            return;
        }
        // Refuse before anything moves when a picture cannot take its place.
        // A picture named by a symlink replaces the file the link leads to
        // (made when missing), as a single OUT does.
        std::vector<std::string> targets;
        for (const auto& path : finals_) {
            struct stat st {};
            std::string target = path;
            const bool link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
            if (stat(path.c_str(), &st) == 0) {
                if (S_ISDIR(st.st_mode)) throw write_error(path, EISDIR);
                if (access(path.c_str(), W_OK) != 0) throw write_error(path, errno);
                if (link && S_ISREG(st.st_mode)) {
                    char* real = realpath(path.c_str(), nullptr);
                    if (!real) throw write_error(path, errno);
                    target = real;
                    std::free(real);
                }
            } else if (link && errno == ENOENT) {
                target = dangling_link_target(path);
            }
            targets.push_back(target);
        }
        SignalBlock hold;
        std::vector<std::string> made;  // temporary names beside link targets
        try {
            move_into_place(targets, made);
        } catch (...) {
            for (const auto& name : made) unlink(name.c_str());
            throw;
        }
        remove_folder(folder_.c_str());
        folder_.clear();
        g_temp_folder_active = 0;
    }
    std::string summary() const override {
        if (!pattern_)
            return "wrote frame 1 (" + to_string(size_) + ") as PNG picture " + single_->path();
        if (finals_.empty()) return "wrote no PNG pictures";
        return "wrote " + std::to_string(finals_.size()) + " PNG pictures " + to_string(size_) +
               ": " + finals_.front() + (finals_.size() > 1 ? " ... " + finals_.back() : "");
    }

private:
    static void encode(std::FILE* file, const std::string& path, const Frame& f) {
        std::string message;
        if (!write_png(file, f, message)) throw data_error("cannot write " + path + ": " + message);
    }

    // The picture of a symlink first moves to a temporary name beside the
    // file it replaces, copied there when that is on another file system; then
    // every picture is renamed over its target.
    void move_into_place(const std::vector<std::string>& targets, std::vector<std::string>& made) {
        std::vector<std::string> temps;
        for (std::size_t i = 0; i < finals_.size(); ++i) {
            temps.push_back(folder_ + "/" + std::to_string(i + 1));
            if (targets[i] == finals_[i]) continue;
            std::string beside;
            const int fd = make_temp_file(folder_of(targets[i]), beside);
            if (fd < 0) throw write_error(finals_[i], errno);
            made.push_back(beside);
            int err = std::rename(temps[i].c_str(), beside.c_str()) == 0 ? 0 : errno;
            if (err == EXDEV) {
                fchmod(fd, new_file_mode());
                const int from = open(temps[i].c_str(), O_RDONLY | O_CLOEXEC);
                struct stat st {};
                err =
                    from < 0 || fstat(from, &st) != 0 ? errno : copy_bytes(from, fd, 0, st.st_size);
                if (from >= 0) close(from);
            }
            if (close(fd) != 0 && !err) err = errno;
            if (err) throw write_error(finals_[i], err);
            temps[i] = beside;
        }
        for (std::size_t i = 0; i < finals_.size(); ++i) {
            struct stat old {};
            if (stat(targets[i].c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
                const int fd = open(temps[i].c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) {
                    copy_owner_and_mode(fd, old);
                    close(fd);
                }
            }
            if (std::rename(temps[i].c_str(), targets[i].c_str()) != 0)
                throw write_error(finals_[i], errno);
        }
    }

    void make_folder(const std::string& first) {
        std::string temp = folder_of(first) + "/.vframe-XXXXXX";
        std::vector<char> buffer(temp.begin(), temp.end());
        buffer.push_back('\0');
        // Made and remembered with the ending signals held, so that no
        // signal can come between the two and leave the folder behind.
        SignalBlock hold;
        if (!mkdtemp(buffer.data())) throw write_error(first, errno);
        folder_ = buffer.data();
        remember(g_temp_folder, g_temp_folder_active, folder_);
    }

    std::string name_;
    FrameSize size_;
    bool pattern_;
    std::unique_ptr<OutputFile> single_;
    std::string folder_;  // temporary folder of a pattern run
    std::vector<std::string> finals_;
    std::int64_t frames_ = 0;
};

}  // namespace

std::optional<VideoFormat> format_from_name(const std::string& name) {
    if (ends_with(name, ".y4m")) return VideoFormat::kY4m;
    if (ends_with(name, ".yuv")) return VideoFormat::kRaw;
    if (ends_with(name, ".png")) return VideoFormat::kPng;
    return std::nullopt;
}

// The extension wins over the requested format: clip.yuv is raw even when Y4M was asked for. The
// request decides names without a known extension, and Y4M is assumed only for standard input.
std::optional<VideoFormat> resolve_input_format(const InputOptions& request) {
    std::optional<VideoFormat> format = format_from_name(request.name);
    if (!format) format = request.format;
    if (!format && request.name == "-") format = VideoFormat::kY4m;
    return format;
}

std::optional<VideoFormat> resolve_output_format(const std::string& name,
                                                 std::optional<VideoFormat> requested) {
    std::optional<VideoFormat> format = format_from_name(name);
    if (!format) format = requested;
    if (!format && name == "-") format = VideoFormat::kY4m;
    return format;
}

std::unique_ptr<FrameSource> open_source(const InputOptions& request) {
    // Checked before the file system, so a file called testsrc has to be named with a folder, as
    // in ./testsrc.
    if (is_testsrc_name(request.name))
        return std::make_unique<TestsrcSource>(parse_testsrc(request.name));
    struct stat st {};
    if (request.name != "-" && stat(request.name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw data_error(request.name + " is a folder, not a video file");
    const std::optional<VideoFormat> format = resolve_input_format(request);
    if (!format)
        throw usage_error("cannot tell the format of " + request.name +
                          ": name it .y4m or .yuv, or give --format y4m|yuv");
    if (*format == VideoFormat::kPng)
        throw usage_error(request.name + ": PNG pictures are not read, only written");
    if (*format == VideoFormat::kY4m) {
        try {
            return std::make_unique<Y4mSource>(request.name);
        } catch (const ToolError& e) {
            // Standard input read as Y4M only because nothing said otherwise.
            if (request.name != "-" || request.format || e.status() != kExitData) throw;
            const std::string what = e.what();
            // The hint is chosen by the wording of the message: "no newline" and "longer than"
            // come from the Y4mSource constructor, so a change of text there has to be matched
            // here. Empty input matches none of the three and is passed on unchanged.
            if (what.find("not a YUV4MPEG2 stream") == std::string::npos &&
                what.find("no newline") == std::string::npos &&
                what.find("longer than") == std::string::npos)
                throw;
            throw data_error(what + "; for raw video on standard input add --format yuv -s WxH");
        }
    }
    if (!request.size)
        throw usage_error(display_name(request.name) +
                          ": raw video needs its frame size, e.g. -s 1920x1080");
    return std::make_unique<RawSource>(request.name, *request.size, request.order);
}

// Looks only at the name "-". The OutputFile constructor makes the same test on the descriptor it
// opened, which also catches names such as /dev/tty.
void refuse_terminal_output(const std::string& path) {
    if (path == "-" && isatty(STDOUT_FILENO))
        throw usage_error(
            "refusing to write video to a terminal: redirect standard output or "
            "name an output file");
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    if (path.back() == '/')
        throw usage_error(path + ": OUT names a folder; give a file name, e.g. " + path +
                          "out.y4m");
    const int named_fd = descriptor_of_name(path);
    if (named_fd >= 0) {
        if (named_fd <= 2 && g_standard_closed[named_fd])
            throw data_error("cannot write " + output_display_name(path) + ": it is closed");
        fd_ = fcntl(named_fd, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) throw write_error(path, errno);
    } else {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) throw write_error(path, EISDIR);
            if (!S_ISREG(st.st_mode)) {
                // A device or FIFO: written into, never replaced.
                fd_ = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
                if (fd_ < 0) throw write_error(path, errno);
            } else {
                if (access(path.c_str(), W_OK) != 0) throw write_error(path, errno);
                char* real = realpath(path.c_str(), nullptr);
                if (!real) throw write_error(path, errno);
                target_ = real;
                std::free(real);
                const std::string folder = folder_of(target_);
                const bool folder_writable = access(folder.c_str(), W_OK | X_OK) == 0;
                if (folder_writable && st.st_nlink == 1) {
                    mode_ = Mode::kReplace;
                    make_remembered_temp_file(folder, path);
                    copy_owner_and_mode(fd_, st);
                } else if (folder_writable) {
                    // A file of several names is filled in place at the end,
                    // so that every name sees the new contents.
                    mode_ = Mode::kInPlace;
                    make_remembered_temp_file(folder, path);
                } else {
                    // The folder takes no new name: keep the frames in an
                    // unnamed private file until the run is done.
                    mode_ = Mode::kInPlace;
                    const char* tmpdir = std::getenv("TMPDIR");
                    std::string scratch;
                    fd_ = make_temp_file(tmpdir && *tmpdir ? tmpdir : "/tmp", scratch);
                    if (fd_ < 0) throw write_error(path, errno);
                    unlink(scratch.c_str());
                }
                return;
            }
        } else if (errno != ENOENT) {
            throw write_error(path, errno);
        } else {
            // A new file; a symlink that points nowhere yet gets its target made.
            mode_ = Mode::kReplace;
            target_ = dangling_link_target(path);
            make_remembered_temp_file(folder_of(target_), path);
            fchmod(fd_, new_file_mode());
            return;
        }
    }
    // Direct output: never a terminal, never the input file itself.
    if (isatty(fd_))
        throw usage_error(
            "refusing to write video to a terminal: redirect standard output or "
            "name an output file");
    struct stat st {};
    if (g_have_input_identity && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_dev == g_input_device && st.st_ino == g_input_inode)
        throw data_error("cannot write " + output_display_name(path) +
                         ": it is the input file itself, which would grow without end; "
                         "name another output");
    widen_pipe(fd_);
}

void OutputFile::make_remembered_temp_file(const std::string& folder, const std::string& named) {
    SignalBlock hold;
    fd_ = make_temp_file(folder, temp_path_);
    if (fd_ < 0) throw write_error(named, errno);
    remember(g_temp_path, g_temp_active, temp_path_);
}

// fclose closes the descriptor too, so just one of the two is called. temp_path_ is still set only
// when commit did not rename the file, and the unfinished output is then deleted.
OutputFile::~OutputFile() {
    if (file_)
        std::fclose(file_);
    else if (fd_ >= 0)
        close(fd_);
    if (!temp_path_.empty()) {
        unlink(temp_path_.c_str());
        g_temp_active = 0;
    }
}

// The stream takes over fd_ on the first call. write bypasses the stream's buffer, so one output
// should be written through one of the two only.
std::FILE* OutputFile::file() {
    if (!file_) {
        file_ = fdopen(fd_, "wb");
        if (!file_) throw write_error(path_, errno);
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
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_ready(fd_, POLLOUT);
            continue;
        }
        if (n <= 0) throw write_error(path_, n < 0 ? errno : EIO);
        // Step past what was written; a partial write resumes mid-piece.
        std::size_t done = static_cast<std::size_t>(n);
        // If 100006 bytes of pieces sized 6, 307200, 76800 and 76800 went out, the first is
        // dropped and the second resumes 100000 bytes in, with 207200 left.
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

void OutputFile::close_checked() {
    bool failed = false;
    int err = 0;
    if (file_) {
        failed = std::ferror(file_) || std::fflush(file_) != 0;
        err = errno;
        if (mode_ == Mode::kInPlace) {
            // fclose would close the private file's only descriptor and, with it, lose the
            // nameless file that commit still has to copy.
            fd_ = dup(fileno(file_));
            if (fd_ < 0) failed = true;
        }
        failed = (std::fclose(file_) != 0) || failed;
        if (!err) err = errno;
        file_ = nullptr;
        if (mode_ != Mode::kInPlace) fd_ = -1;
    } else if (mode_ != Mode::kInPlace) {
        // Some file systems report a failed write only at close. fd_ is reset so that the
        // destructor does not close it again.
        failed = close(fd_) != 0;
        err = errno;
        fd_ = -1;
    }
    if (failed) throw write_error(path_, err ? err : EIO);
}

void OutputFile::commit() {
    close_checked();
    if (mode_ == Mode::kDirect) return;
    SignalBlock hold;
    if (mode_ == Mode::kReplace) {
        if (std::rename(temp_path_.c_str(), target_.c_str()) != 0) throw write_error(path_, errno);
        temp_path_.clear();
        g_temp_active = 0;
        return;
    }
    // In place: room for the new contents first, so that a full disk fails
    // before the first old byte is overwritten; then copy and cut to size.
    const int out = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) throw write_error(path_, errno);
    struct stat old {};
    struct stat now {};
    int err = fstat(out, &old) != 0 || fstat(fd_, &now) != 0 ? errno : 0;
    if (!err) err = reserve_space(out, old, fd_, now.st_size);
    if (!err) err = copy_bytes(fd_, out, 0, now.st_size);
    if (!err && now.st_size < old.st_size && ftruncate(out, now.st_size) != 0) err = errno;
    if (close(out) != 0 && !err) err = errno;
    if (err == kNoReservation)
        throw data_error("cannot write " + path_ +
                         ": it takes less room than its length, and its file system cannot "
                         "reserve the rest for rewriting it in place");
    if (err) throw write_error(path_, err);
}

std::unique_ptr<FrameSink> open_sink(const OutputOptions& request, const Y4mHeader& header) {
    // The same precedence as in resolve_output_format; the two have to agree.
    std::optional<VideoFormat> format = format_from_name(request.name);
    if (!format) format = request.format;
    if (!format && request.name == "-") format = VideoFormat::kY4m;
    if (!format)
        throw usage_error("cannot tell the format of " + request.name +
                          ": name it .y4m, .yuv or .png, or give --format y4m|yuv");
    if (*format == VideoFormat::kPng) return std::make_unique<PngSink>(request.name, header.size);
    const bool y4m = *format == VideoFormat::kY4m;
    // Y4M output gets U before V whatever plane order was requested; the request applies to raw
    // video.
    return std::make_unique<VideoSink>(request.name, header, y4m,
                                       y4m ? PlaneOrder::kI420 : request.order);
}

void install_cleanup_on_signals() {
    for (int sig :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE}) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal the parent chose to ignore stays ignored, as SIGHUP does under nohup.
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on_fatal_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(sig, &action, nullptr);
    }
    // With this signal ignored, exceeding the file size limit makes the write fail with EFBIG,
    // which is reported like other write errors.
    std::signal(SIGXFSZ, SIG_IGN);
}

// An open returns the lowest free descriptor, so with 0, 1 or 2 closed a later file could take
// that number and receive text or frames meant for a standard stream. This has to run before other
// files are opened.
void guard_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) continue;
        g_standard_closed[fd] = true;
        // Reading fd 0 or writing fd 1 fails as it would have; fd 2 simply
        // loses what is written to it.
        const int flags = fd == 0 ? O_WRONLY : fd == 1 ? O_RDONLY : O_WRONLY;
        const int got = open("/dev/null", flags);
        if (got >= 0 && got != fd) {
            dup2(got, fd);
            close(got);
        }
    }
}

void write_standard_output(const std::string& text) {
    if (g_standard_closed[1]) throw data_error("cannot write standard output: it is closed");
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_ready(STDOUT_FILENO, POLLOUT);
            continue;
        }
        if (n <= 0) throw write_error("-", n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace vframe_tool
