/*
 * Holds the run's process-wide state: paths to delete when a signal ends it, which standard
 * descriptors were closed, and the input file's identity. Output code records a temporary path
 * once it is made and forgets it once it is renamed or removed; in between, on_fatal_signal can
 * delete it. The handler reads plain arrays and flags, since allocating memory inside a signal
 * handler is not allowed.
 */
#include "process_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace vframe_tool {

namespace {

// Facts about the standard descriptors and the input, kept for the outputs.
bool g_standard_closed[3] = {false, false, false};
bool g_have_input_identity = false;
dev_t g_input_device = 0;
ino_t g_input_inode = 0;

// What a signal must remove: the temporary file of the output being written
// and the temporary folder of a picture-pattern run. Plain storage, read by
// the handler.
char g_temp_path[4096];
volatile std::sig_atomic_t g_temp_active = 0;
char g_temp_folder[4096];
volatile std::sig_atomic_t g_temp_folder_active = 0;

// The flag is down while the bytes change and goes up last. A path of 4096 characters or more
// leaves no room for the final zero, so it is not recorded and a signal will not remove it.
void remember(char* slot, volatile std::sig_atomic_t& active, const std::string& path) {
    active = 0;
    if (path.size() >= 4096) return;
    std::memcpy(slot, path.c_str(), path.size() + 1);
    active = 1;
}

// Raising the signal again under its default action lets the parent see the true cause of death.
// The signal is blocked while its handler runs, so the raise takes effect on return.
void on_fatal_signal(int sig) {
    if (g_temp_active) unlink(g_temp_path);
    if (g_temp_folder_active) remove_folder(g_temp_folder);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void remember_temporary_file(const std::string& path) {
    remember(g_temp_path, g_temp_active, path);
}

void forget_temporary_file() { g_temp_active = 0; }

void remember_temporary_folder(const std::string& path) {
    remember(g_temp_folder, g_temp_folder_active, path);
}

void forget_temporary_folder() { g_temp_folder_active = 0; }

void remove_folder(const char* path) {
    const int dir = open(path, O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            const long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                const char* name = entry->d_name;
                // Skips "." and "..". Flag 0 makes unlinkat refuse subfolders, so a folder that
                // has one stays, as the final rmdir then fails.
                if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
                    unlinkat(dir, name, 0);
                at += entry->d_reclen;
            }
        }
        close(dir);
    }
    rmdir(path);
}

void install_cleanup_on_signals() {
    for (int sig :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE}) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on_fatal_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(sig, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

// Must run before the tool opens files. Going upwards, open normally returns fd itself, the lowest
// free number; dup2 covers the case where it does not.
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

bool standard_descriptor_closed(int fd) { return fd >= 0 && fd <= 2 && g_standard_closed[fd]; }

void remember_input_file(const struct stat& st) {
    g_have_input_identity = true;
    g_input_device = st.st_dev;
    g_input_inode = st.st_ino;
}

// Inode numbers are unique only within one file system, so the device must match too. Other links
// to the input also match; before remember_input_file has run, nothing does.
bool is_input_file(const struct stat& st) {
    return g_have_input_identity && st.st_dev == g_input_device && st.st_ino == g_input_inode;
}

}  // namespace vframe_tool
