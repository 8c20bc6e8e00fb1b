#include "output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "file_ops.h"
#include "process_guard.h"
#include "tool_error.h"

namespace vframe_tool {

namespace {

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

void refuse_terminal(int fd) {
    if (isatty(fd))
        throw usage_error(
            "refusing to write video to a terminal: redirect standard output or "
            "name an output file");
}

void refuse_folder_name(const std::string& path) {
    if (path.back() == '/')
        throw usage_error(path + ": OUT names a folder; give a file name, e.g. " + path +
                          "out.y4m");
}

}  // namespace

void refuse_output_name(const std::string& path) {
    if (path == "-") refuse_terminal(STDOUT_FILENO);
    refuse_folder_name(path);
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    refuse_folder_name(path);
    const int named_fd = descriptor_of_name(path);
    if (named_fd >= 0) {
        if (standard_descriptor_closed(named_fd))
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
    refuse_terminal(fd_);
    struct stat st {};
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && is_input_file(st))
        throw data_error("cannot write " + output_display_name(path) +
                         ": it is the input file itself, which would grow without end; "
                         "name another output");
    widen_pipe(fd_);
}

void OutputFile::make_remembered_temp_file(const std::string& folder, const std::string& named) {
    SignalBlock hold;
    fd_ = make_temp_file(folder, temp_path_);
    if (fd_ < 0) throw write_error(named, errno);
    remember_temporary_file(temp_path_);
}

OutputFile::~OutputFile() {
    if (file_)
        std::fclose(file_);
    else if (fd_ >= 0)
        close(fd_);
    if (!temp_path_.empty()) {
        unlink(temp_path_.c_str());
        forget_temporary_file();
    }
}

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
            fd_ = dup(fileno(file_));
            if (fd_ < 0) failed = true;
        }
        failed = (std::fclose(file_) != 0) || failed;
        if (!err) err = errno;
        file_ = nullptr;
        if (mode_ != Mode::kInPlace) fd_ = -1;
    } else if (mode_ != Mode::kInPlace) {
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
        forget_temporary_file();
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

void write_standard_output(const std::string& text) {
    if (standard_descriptor_closed(1))
        throw data_error("cannot write standard output: it is closed");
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
