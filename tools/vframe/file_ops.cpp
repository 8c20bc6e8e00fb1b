#include "file_ops.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "command_line.h"

namespace vframe_tool {

std::string system_message(int err) { return std::strerror(err); }

std::string input_display_name(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

std::string output_display_name(const std::string& name) {
    return name == "-" ? "standard output" : name;
}

ToolError write_error(const std::string& name, int err) {
    return data_error("cannot write " + output_display_name(name) + ": " + system_message(err));
}

// A pipe of the default 64 KiB makes the two processes take turns for every
// few rows of a frame; a wider one lets whole planes through per wake-up.
// Best effort: the kernel may refuse, which only costs speed.
void widen_pipe(int fd) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

void wait_ready(int fd, short events) {
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

int descriptor_of_name(const std::string& name) {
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
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd >= 0) path = buffer.data();
    return fd;
}

std::string dangling_link_target(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[4096];
        const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) return path;
        const std::string link(buffer, static_cast<std::size_t>(n));
        path = link[0] == '/' ? link : folder_of(path) + "/" + link;
    }
    return path;
}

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

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void copy_owner_and_mode(int fd, const struct stat& old) {
    // Failing both leaves the user's own owner and group: the best allowed.
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    fchmod(fd, old.st_mode & 07777);
}

}  // namespace vframe_tool
