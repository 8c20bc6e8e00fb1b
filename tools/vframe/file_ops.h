// File-system steps the sources and outputs share: names for messages, the
// descriptor a name stands for, temporary files beside a target, and copying
// a file's bytes, owner and permission bits.
#ifndef VFRAME_TOOL_FILE_OPS_H
#define VFRAME_TOOL_FILE_OPS_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "tool_error.h"

namespace vframe_tool {

// The system's text for errno value err.
std::string system_message(int err);

// "standard input" for "-", else the name.
std::string input_display_name(const std::string& name);

// "standard output" for "-", else the name.
std::string output_display_name(const std::string& name);

// "cannot write NAME: REASON" as a data error.
ToolError write_error(const std::string& name, int err);

// Widens a pipe, so that whole planes pass per wake-up; anything else is left alone.
void widen_pipe(int fd);

// Waits until fd is ready after EAGAIN on a non-blocking descriptor.
void wait_ready(int fd, short events);

// The descriptor a name stands for: "-", /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N; -1 for any other name.
int descriptor_of_name(const std::string& name);

// The folder part of path: "." for a bare name.
std::string folder_of(const std::string& path);

// Creates a temporary file in folder (close on exec) and sets path to its
// name; returns the descriptor, or -1 with errno.
int make_temp_file(const std::string& folder, std::string& path);

// Where a chain of symlinks ending at a missing file leads; path itself when
// it is no symlink.
std::string dangling_link_target(std::string path);

// Copies bytes begin to end of from to the same place in to; 0 or the error.
int copy_bytes(int from, int to, off_t begin, off_t end);

// The permission bits of a new file under the current umask.
mode_t new_file_mode();

// Gives a replacement what the user set on the file it replaces: owner and
// group where permitted (the group alone otherwise), then the permission bits.
void copy_owner_and_mode(int fd, const struct stat& old);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_FILE_OPS_H
