/*
 * Writes output frames either as one video stream or as PNG pictures, and puts them in place only
 * when finish() is called. open_sink picks the sink from the resolved format; the caller then
 * loops on wants_more() and write_with_interlace(), calls finish() once and may ask for summary().
 * A video stream or single picture goes through an OutputFile, whose commit() completes it. A
 * pattern run collects numbered files in a temporary folder, and finish() works out where each
 * belongs before renaming them. If finish() is not reached, the destructor removes that folder.
 */
#include "frame_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "file_ops.h"
#include "output_file.h"
#include "png_writer.h"
#include "process_guard.h"
#include "tool_error.h"

namespace vframe_tool {

namespace {

class VideoSink : public FrameSink {
public:
    // The stream header goes out here, ahead of any frame, so header must already hold its final
    // size and tags.
    VideoSink(const std::string& name, const Y4mHeader& header, bool y4m, PlaneOrder order)
        : out_(name), size_(header.size), y4m_(y4m), order_(order) {
        if (y4m_) {
            const std::string line = format_y4m_header(header);
            out_.write(line.data(), line.size());
        }
    }
    // A YV12 sink still asks for I420 frames: the two differ only in the order of the chroma
    // planes, which the write below swaps, so no conversion is needed.
    PlaneOrder layout() const override { return held_layout(order_); }
    void write(const Frame& f) override { write_with_interlace(f, std::string()); }
    void write_with_interlace(const Frame& f, const std::string& interlace) override {
        // An interlace of "tpi" gives "FRAME Itpi" and a newline. Raw output builds the marker too
        // but writes it with length 0.
        const std::string marker = interlace.empty() ? "FRAME\n" : "FRAME I" + interlace + "\n";
        if (interleaved(order_)) {
            // No marker is needed here, because open_sink gives Y4M output planar I420 order. The
            // pairs plane holds both chroma planes: a 4x2 frame has 8 luma bytes and 2 * 2 = 4
            // bytes of pairs.
            out_.write({{f.y(), f.luma_bytes()}, {f.pairs(), 2 * f.chroma_bytes()}});
        } else {
            const bool i420 = order_ == PlaneOrder::kI420;
            out_.write({{marker.data(), y4m_ ? marker.size() : 0},
                        {f.y(), f.luma_bytes()},
                        {i420 ? f.u() : f.v(), f.chroma_bytes()},
                        {i420 ? f.v() : f.u(), f.chroma_bytes()}});
        }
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
        // single_ stays null for a pattern, and finish() tells the two modes apart by that.
        if (!pattern_) single_.reset(new OutputFile(expand_png_pattern(name, 0)));
    }
    ~PngSink() override {
        // folder_ is empty when no picture was started or finish() completed, so this cleans up
        // only after an abandoned pattern run.
        if (!folder_.empty()) {
            remove_folder(folder_.c_str());
            forget_temporary_folder();
        }
    }
    void write(const Frame& f) override {
        // Counted before use, so pictures and their temporary files are numbered from 1.
        ++frames_;
        if (!pattern_) {
            encode(single_->file(), single_->path(), f);
            return;
        }
        const std::string final_path = expand_png_pattern(name_, frames_);
        if (folder_.empty()) make_folder(final_path);
        const std::string temp = folder_ + "/" + std::to_string(frames_);
        // O_EXCL makes the open fail rather than reuse an existing file; the umask narrows 0666 to
        // the usual mode of a new file.
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!file) throw write_error(final_path, errno);
        try {
            encode(file, final_path, f);
        } catch (...) {
            std::fclose(file);
            throw;
        }
        // errno is saved before fclose, which may change it. fclose runs whether or not the flush
        // worked, so the stream is released before any throw.
        const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
        const int err = errno;
        if (std::fclose(file) != 0 || !flushed) throw write_error(final_path, err ? err : EIO);
        // Added only once the picture is complete, which keeps finals_[i] paired with the
        // temporary file named i + 1.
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
                // A rename needs write permission on the folder, not on the file, so without this
                // check a read-only picture would be replaced.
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
        // Held until the folder is forgotten, so that an ending signal cannot interrupt the moves
        // halfway.
        SignalBlock hold;
        std::vector<std::string> made;  // temporary names beside link targets
        try {
            move_into_place(targets, made);
        } catch (...) {
            // Names already renamed over their targets no longer exist, so unlinking them does
            // nothing.
            for (const auto& name : made) unlink(name.c_str());
            throw;
        }
        remove_folder(folder_.c_str());
        // Clearing the name stops the destructor from removing the folder a second time.
        folder_.clear();
        forget_temporary_folder();
    }
    std::string summary() const override {
        if (!pattern_)
            return "wrote frame 1 (" + to_string(size_) + ") as PNG picture " + single_->path();
        if (finals_.empty()) return "wrote no PNG pictures";
        return "wrote " + std::to_string(finals_.size()) + " PNG pictures " + to_string(size_) +
               ": " + finals_.front() + (finals_.size() > 1 ? " ... " + finals_.back() : "");
    }

private:
    // Leaves flushing and closing to the caller; path serves only the error message.
    static void encode(std::FILE* file, const std::string& path, const Frame& f) {
        std::string message;
        if (!write_png(file, f, message)) throw data_error("cannot write " + path + ": " + message);
    }

    // The picture of a symlink first moves to a temporary name beside the
    // file it replaces, copied there when that is on another file system; then
    // every picture is renamed over its target.
    void move_into_place(const std::vector<std::string>& targets, std::vector<std::string>& made) {
        std::vector<std::string> temps;
        // This pass does the copying, which can run out of space, before the second loop replaces
        // any target.
        for (std::size_t i = 0; i < finals_.size(); ++i) {
            temps.push_back(folder_ + "/" + std::to_string(i + 1));
            if (targets[i] == finals_[i]) continue;
            std::string beside;
            const int fd = make_temp_file(folder_of(targets[i]), beside);
            if (fd < 0) throw write_error(finals_[i], errno);
            // Recorded as soon as the file exists, so the caller can delete it if a later step
            // throws.
            made.push_back(beside);
            int err = std::rename(temps[i].c_str(), beside.c_str()) == 0 ? 0 : errno;
            // rename cannot cross file systems. The bytes are then copied through fd, which still
            // refers to the file at beside because the failed rename left it there.
            if (err == EXDEV) {
                fchmod(fd, new_file_mode());
                const int from = open(temps[i].c_str(), O_RDONLY | O_CLOEXEC);
                struct stat st {};
                err =
                    from < 0 || fstat(from, &st) != 0 ? errno : copy_bytes(from, fd, 0, st.st_size);
                if (from >= 0) close(from);
            }
            // close can report a delayed write error; an earlier error takes precedence.
            if (close(fd) != 0 && !err) err = errno;
            if (err) throw write_error(finals_[i], err);
            temps[i] = beside;
        }
        for (std::size_t i = 0; i < finals_.size(); ++i) {
            struct stat old {};
            // A regular file about to be replaced passes its owner and mode to the new picture.
            // This must come before the rename, after which the old file's details are gone.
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
        // Placed in the first picture's own folder so that the final renames normally stay within
        // one file system.
        std::string temp = folder_of(first) + "/.vframe-XXXXXX";
        // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated
        // copy.
        std::vector<char> buffer(temp.begin(), temp.end());
        buffer.push_back('\0');
        // Made and remembered with the ending signals held, so that no
        // signal can come between the two and leave the folder behind.
        SignalBlock hold;
        if (!mkdtemp(buffer.data())) throw write_error(first, errno);
        folder_ = buffer.data();
        remember_temporary_folder(folder_);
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

// Throws when neither the name nor the requested format settles what to write. Y4M ignores
// request.order and uses I420, since its planes are stored as Y, U, V.
std::unique_ptr<FrameSink> open_sink(const OutputOptions& request, const Y4mHeader& header) {
    const std::optional<VideoFormat> format = resolve_output_format(request.name, request.format);
    if (!format) throw unknown_format_error(request.name, true);
    if (*format == VideoFormat::kPng) return std::make_unique<PngSink>(request.name, header.size);
    const bool y4m = *format == VideoFormat::kY4m;
    return std::make_unique<VideoSink>(request.name, header, y4m,
                                       y4m ? PlaneOrder::kI420 : request.order);
}

}  // namespace vframe_tool
