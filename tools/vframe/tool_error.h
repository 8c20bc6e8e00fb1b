// Failures of the vframe tool. Each carries the exit status it ends the run
// with: 2 for a bad command line, 1 for bad data or an output that cannot be
// written. The message is one line without the program name.
#ifndef VFRAME_TOOL_ERROR_H
#define VFRAME_TOOL_ERROR_H

#include <stdexcept>
#include <string>

namespace vframe_tool {

enum ExitStatus { kExitOk = 0, kExitData = 1, kExitUsage = 2 };

class ToolError : public std::runtime_error {
public:
    ToolError(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

inline ToolError usage_error(const std::string& message) { return ToolError(kExitUsage, message); }
inline ToolError data_error(const std::string& message) { return ToolError(kExitData, message); }

// text with control characters (and DEL) written as \xNN, so that bytes from
// a file or a name print as one line and cannot drive the terminal.
inline std::string printable(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_ERROR_H
