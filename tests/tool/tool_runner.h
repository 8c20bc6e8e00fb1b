// Runs the built vframe executable as a child process: arguments, standard
// input from a file or a pipe, standard output to a file, a pipe or a
// pseudo-terminal, and the exit status with what it wrote on standard error.
// The child starts from the default signal actions and writes no core file.
#ifndef VFRAME_TOOL_RUNNER_H
#define VFRAME_TOOL_RUNNER_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vframe_tool_test {

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string err;  // standard error
};

struct RunOptions {
    std::string stdin_path = "/dev/null";
    std::string stdout_path = "/dev/null";
    bool stdout_is_terminal = false;
    // Standard input is a pipe: meanwhile writes it, or, without meanwhile,
    // the contents of stdin_path are fed through it.
    bool stdin_is_pipe = false;
    bool stdout_is_pipe = false;  // a pipe that meanwhile reads
    // Runs in the child after its standard descriptors are set, before exec.
    std::function<void()> in_child;
    // Runs in the test while the child runs, with the test's ends of the
    // pipes (-1 where there is none); writes to an ended child fail.
    std::function<void(pid_t pid, int to_child, int from_child)> meanwhile;
};

// Standard input from in_path and standard output into out_path.
inline RunOptions with_files(const std::string& in_path, const std::string& out_path) {
    RunOptions options;
    options.stdin_path = in_path;
    options.stdout_path = out_path;
    return options;
}

RunResult run_vframe(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs a shell command line; returns its exit status.
int run_shell(const std::string& command);

bool have_ffmpeg();

inline std::string vframe_path() { return VFRAME_TOOL_PATH; }

}  // namespace vframe_tool_test

#endif  // VFRAME_TOOL_RUNNER_H
