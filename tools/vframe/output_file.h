// The tool's output files. No run that fails or is interrupted leaves a file
// changed.
#ifndef VFRAME_TOOL_OUTPUT_FILE_H
#define VFRAME_TOOL_OUTPUT_FILE_H

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

namespace vframe_tool {

// A destination. A new or existing regular file is written to a temporary
// file beside it (beside the file a symlink points to) that commit() renames
// into place, keeping the permission bits, owner and group of the file it
// replaces; an existing file of more than one name (beside it) or in a folder
// the user may not write (privately) is kept in a temporary copy that commit()
// writes in place, the room it needs reserved first. Standard output ("-"),
// /dev/stdout, /dev/fd/N, devices and FIFOs are written directly. Destroying
// it uncommitted removes every temporary file. A missing folder is an error.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A stdio stream on the file, for writers that need one (libpng). Use
    // either it or write(), not both.
    std::FILE* file();
    const std::string& path() const { return path_; }
    // Writes the pieces in order, unbuffered and straight from the caller's
    // memory, waiting on a non-blocking descriptor; throws a data error naming
    // the output on failure.
    void write(std::initializer_list<std::pair<const void*, std::size_t>> pieces);
    void write(const void* data, std::size_t n) { write({{data, n}}); }
    // Flushes and closes; puts a temporary file into place.
    void commit();

private:
    enum class Mode { kDirect, kReplace, kInPlace };
    void close_checked();
    // Creates the temporary file in folder and registers it for removal by the
    // signal handler, with the ending signals held between the two.
    void make_remembered_temp_file(const std::string& folder, const std::string& named);

    std::string path_;    // as named, for messages
    std::string target_;  // the regular file that commit() fills or replaces
    std::string temp_path_;
    Mode mode_ = Mode::kDirect;
    int fd_ = -1;
    std::FILE* file_ = nullptr;
};

// Refuses, as usage errors, an OUT of "-" while standard output is a terminal
// and an OUT that names a folder (ends in '/'), before anything is opened.
void refuse_output_name(const std::string& path);

// Writes all of text to standard output; throws a data error when it is lost.
void write_standard_output(const std::string& text);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_OUTPUT_FILE_H
