/*
 * Runs the vframe program as a child process for the tests and returns its exit status with its
 * error text. Input comes straight from a file or through a pipe filled by a second child, and
 * output goes to a file or a pseudo-terminal. Error output is collected in a temporary file, which
 * is read once the program has ended. A separate helper runs shell commands, and the ffmpeg check
 * builds on it.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vframe_tool_test {

RunResult run_vframe(const std::vector<std::string>& args, const RunOptions& options) {
    char err_name[] = "/tmp/vframe-tool-stderr-XXXXXX";
    const int err_fd = mkstemp(err_name);
    int master = -1, slave = -1;
    if (options.stdout_is_terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return {};
    int pipe_fds[2] = {-1, -1};
    pid_t feeder = -1;
    if (options.stdin_is_pipe) {
        if (pipe(pipe_fds) != 0) return {};
        feeder = fork();
        if (feeder == 0) {
            const int file = open(options.stdin_path.c_str(), O_RDONLY);
            // If the feeder kept its own read end, it would block on a full pipe instead of
            // failing once the program stops reading.
            close(pipe_fds[0]);
            char buffer[65536];
            ssize_t n;
            while ((n = read(file, buffer, sizeof buffer)) > 0)
                if (write(pipe_fds[1], buffer, n) != n) break;
            _exit(0);
        }
        // The parent must drop the write end before the next fork. A copy left open would keep the
        // program from ever seeing the end of its input.
        close(pipe_fds[1]);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int in =
            options.stdin_is_pipe ? pipe_fds[0] : open(options.stdin_path.c_str(), O_RDONLY);
        const int out = options.stdout_is_terminal
                            ? slave
                            : open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err_fd, 2);
        std::vector<char*> argv;
        const std::string path = vframe_path();
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    if (slave >= 0) close(slave);
    // With this copy closed, a program that exits early breaks the pipe, which ends the feeder so
    // the later wait for it returns.
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (feeder > 0) waitpid(feeder, nullptr, 0);
    if (master >= 0) close(master);
    RunResult r;
    // Death by a signal is reported as the shell does it, for example 128 + 11 = 139 for a
    // segmentation fault.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // The child wrote through the same open file, so the shared offset stands at the end and has
    // to be moved back.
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
