/*
 * Turns size text into checked dimensions and gives a Frame its storage. Parsing rejects malformed
 * or overlong numbers first; check_dimensions then applies the range 1 to kMaxDimension.
 * Frame::reset makes no range check of its own.
 */
#include "frame.h"

#include <cerrno>
#include <cstdlib>

#include "tool_error.h"

namespace vframe_tool {

std::string to_string(FrameSize s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

namespace {

ToolError beyond_limit(int status, const std::string& what, const std::string& size) {
    return ToolError(status, what + ": frame size " + size + " exceeds the limit of " +
                                 std::to_string(kMaxDimension) + " in a direction");
}

}  // namespace

void check_dimensions(FrameSize s, int status, const std::string& what) {
    if (s.width < 1 || s.height < 1)
        throw ToolError(status, what + ": frame size " + to_string(s) + " is empty");
    if (s.width > kMaxDimension || s.height > kMaxDimension)
        throw beyond_limit(status, what, to_string(s));
}

namespace {

// Reads a decimal number of at most 9 digits (so it fits an int with room);
// larger values are reported as out of range rather than wrapped.
bool parse_dimension(const std::string& text, int& out, bool& too_large) {
    too_large = false;
    // Over 18 characters counts as too large whatever the text holds; 10 to 18 must be all digits
    // to count so, and 1234567890a is merely malformed.
    if (text.empty() || text.size() > 18) {
        too_large = !text.empty();
        return false;
    }
    for (char c : text)
        if (c < '0' || c > '9') return false;
    if (text.size() > 9) {
        too_large = true;
        return false;
    }
    out = std::atoi(text.c_str());
    return true;
}

}  // namespace

FrameSize parse_size(const std::string& text, const std::string& option) {
    const auto x = text.find_first_of("xX");
    FrameSize s;
    bool big_w = false, big_h = false;
    // Without an x the chain stops before x + 1 is used. In 640x480x2 the second x falls into the
    // height text and fails there.
    const bool ok = x != std::string::npos && parse_dimension(text.substr(0, x), s.width, big_w) &&
                    parse_dimension(text.substr(x + 1), s.height, big_h);
    if (big_w || big_h) throw beyond_limit(kExitUsage, option, text);
    if (!ok) throw usage_error(option + ": expected WIDTHxHEIGHT, got '" + text + "'");
    check_dimensions(s, kExitUsage, option);
    return s;
}

void Frame::reset(FrameSize s, PlaneOrder layout) {
    constexpr std::size_t kPage = 4096;
    size_ = s;
    layout_ = layout;
    // bytes() reads size_, so that is set first; the spare page leaves room to move the start.
    buffer_.assign(bytes() + kPage, 0);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer_.data());
    // An address 16 bytes past a boundary skips 4096 - 16 = 4080; the outer remainder turns 4096
    // into 0 for an aligned one.
    data_ = buffer_.data() + (kPage - address % kPage) % kPage;
}

}  // namespace vframe_tool
