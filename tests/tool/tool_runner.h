// Runs the built vframe executable as a child process: arguments, standard
// input from a file, standard output to a file or a pseudo-terminal, and the
// exit status with what it wrote on standard error.
#ifndef VFRAME_TOOL_RUNNER_H
#define VFRAME_TOOL_RUNNER_H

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
    bool stdin_is_pipe = false;  // feed stdin_path through a pipe, not as the file
};

RunResult run_vframe(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs a shell command line; returns its exit status.
int run_shell(const std::string& command);

bool have_ffmpeg();

inline std::string vframe_path() { return VFRAME_TOOL_PATH; }

}  // namespace vframe_tool_test

#endif  // VFRAME_TOOL_RUNNER_H
