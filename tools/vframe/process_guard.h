// What the whole run guards: the temporary files that an ending signal
// removes, the standard descriptors it found closed, and the input file's
// identity, which no output may be.
#ifndef VFRAME_TOOL_PROCESS_GUARD_H
#define VFRAME_TOOL_PROCESS_GUARD_H

#include <signal.h>
#include <sys/stat.h>

#include <string>

namespace vframe_tool {

// Every signal that ends the run removes the temporary files first; a signal
// ignored when the tool started stays ignored. SIGXFSZ is ignored so that an
// oversized write fails with a message.
void install_cleanup_on_signals();

// The temporary file of the output being written and the temporary folder of
// a picture-pattern run, one of each at a time. Remember them with the ending
// signals held (SignalBlock) between making and remembering.
void remember_temporary_file(const std::string& path);
void forget_temporary_file();
void remember_temporary_folder(const std::string& path);
void forget_temporary_folder();

// Empties and removes a folder using system calls only, so that the signal
// handler may call it.
void remove_folder(const char* path);

// Holds back the ending signals while files are put into place, so that an
// interruption leaves either the old files or all of the new ones.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t saved_;
};

// Notes which of descriptors 0, 1 and 2 are closed and puts /dev/null there,
// opened the wrong way round so that using it still fails, so that no file
// the tool opens takes their place.
void guard_standard_descriptors();

// Whether guard_standard_descriptors found descriptor fd (0, 1 or 2) closed.
bool standard_descriptor_closed(int fd);

// The regular file being read (st from fstat), and whether st is that file.
void remember_input_file(const struct stat& st);
bool is_input_file(const struct stat& st);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_PROCESS_GUARD_H
