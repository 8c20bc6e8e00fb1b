#include "tool_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vframe_tool_test {

namespace {

// Copies the file at path into fd until either ends.
void feed(const std::string& path, int fd) {
    const int file = open(path.c_str(), O_RDONLY);
    char buffer[65536];
    ssize_t n;
    while ((n = read(file, buffer, sizeof buffer)) > 0)
        if (write(fd, buffer, n) != n) break;
    if (file >= 0) close(file);
}

}  // namespace

RunResult run_vframe(const std::vector<std::string>& args, const RunOptions& options) {
    char err_name[] = "/tmp/vframe-tool-stderr-XXXXXX";
    const int err_fd = mkstemp(err_name);
    int master = -1, slave = -1;
    if (options.stdout_is_terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return {};
    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
    if (options.stdin_is_pipe && pipe(in_pipe) != 0) return {};
    if (options.stdout_is_pipe && pipe(out_pipe) != 0) return {};
    std::vector<char*> argv;
    const std::string path = vframe_path();
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in =
            options.stdin_is_pipe ? in_pipe[0] : open(options.stdin_path.c_str(), O_RDONLY);
        const int out = options.stdout_is_pipe ? out_pipe[1]
                        : options.stdout_is_terminal
                            ? slave
                            : open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err_fd, 2);
        for (int fd :
             {in, out, in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], master, slave, err_fd})
            if (fd > 2) close(fd);
        // The tool keeps a signal that was ignored when it started (nohup), so
        // the child starts from the default actions whatever the test run
        // inherited; a test that wants one ignored says so in in_child.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                        SIGPIPE, SIGXFSZ})
            signal(sig, SIG_DFL);
        // No core files from the signals that would leave one.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (options.in_child) options.in_child();
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    for (int fd : {in_pipe[0], out_pipe[1], slave})
        if (fd >= 0) close(fd);
    // A child that ends early makes writes to it fail rather than end the test.
    void (*saved)(int) = signal(SIGPIPE, SIG_IGN);
    if (options.meanwhile)
        options.meanwhile(pid, in_pipe[1], out_pipe[0]);
    else if (options.stdin_is_pipe)
        feed(options.stdin_path, in_pipe[1]);
    signal(SIGPIPE, saved);
    for (int fd : {in_pipe[1], out_pipe[0]})
        if (fd >= 0) close(fd);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (master >= 0) close(master);
    RunResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    lseek(err_fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(err_fd, buffer, sizeof buffer)) > 0) r.err.append(buffer, n);
    close(err_fd);
    unlink(err_name);
    return r;
}

// Returns the command's exit status, or -1 when the shell did not exit normally.
int run_shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have_ffmpeg() {
    // The static keeps the answer, so both programs are probed only once per test process.
    static const bool found =
        run_shell("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") == 0;
    return found;
}

}  // namespace vframe_tool_test
