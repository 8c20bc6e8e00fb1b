/*
 * Turns a YUV4MPEG2 header line into a Y4mHeader and back, and does the arithmetic on its ratio
 * tags. The functions share no state: each works on its arguments alone, and bad input is thrown
 * as a data error that starts with the source name. Parsing checks the syntax of every ratio
 * before storing it, and the later functions lean on that: they split at the colon and convert the
 * parts without checking them again.
 */
#include "y4m.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <sstream>

#include "tool_error.h"

namespace vframe_tool {

namespace {

// An empty string fails, so "W" or "F25:" with nothing after it is refused. Callers pass 9 as the
// limit where the number must later fit an int.
bool all_digits(const std::string& s, std::size_t max_digits) {
    if (s.empty() || s.size() > max_digits) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// "n:d" with both parts decimal; values up to 9 digits each.
bool is_ratio(const std::string& s) {
    // Splits at the first colon; a second one lands in the right-hand part and fails the digit
    // test, so "1:2:3" is refused while "0:0" passes.
    const auto colon = s.find(':');
    return colon != std::string::npos && all_digits(s.substr(0, colon), 9) &&
           all_digits(s.substr(colon + 1), 9);
}

// Leading zeros are digits like any other: the limit applies to the value.
int parse_extent(const std::string& value, char tag, const std::string& source) {
    // Passing the value's own length switches the length limit off, leaving only the tests for
    // empty and non-digit input.
    if (!all_digits(value, value.size()))
        throw data_error(source + ": malformed Y4M header: bad " + std::string(1, tag) + " tag '" +
                         std::string(1, tag) + value + "'");
    // For all zeros find_first_not_of returns npos, which min clamps to the length, so "000"
    // becomes an empty string and atoi yields 0; "00640" becomes "640".
    const std::string digits = value.substr(std::min(value.find_first_not_of('0'), value.size()));
    // Nine digits fit an int, so atoi below cannot overflow. Smaller values are left to
    // check_dimensions.
    if (digits.size() > 9)
        throw data_error(source + ": frame " + std::string(tag == 'W' ? "width " : "height ") +
                         digits + " exceeds the limit of " + std::to_string(kMaxDimension));
    return std::atoi(digits.c_str());
}

bool is_420_layout(const std::string& name) {
    return name == "420jpeg" || name == "420mpeg2" || name == "420paldv" || name == "420";
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

ToolError unsupported_chroma(const std::string& token, const std::string& source) {
    return data_error(source + ": unsupported chroma layout '" + token +
                      "': only 4:2:0 (C420jpeg, C420mpeg2, C420paldv, C420) is supported");
}

// Has no leading X because the parser strips the tag letter first. Its length, 6, is written out
// wherever it is compared or cut off, so change them together.
constexpr const char* kSubsamplingTag = "YSCSS=";

}  // namespace

Y4mHeader parse_y4m_header(const std::string& line, const std::string& source) {
    // The space belongs to the signature, so "YUV4MPEG2" alone or "YUV4MPEG21 W640" does not
    // match.
    const std::string signature = std::string(kY4mSignature) + " ";
    if (line.compare(0, signature.size(), signature) != 0)
        throw data_error(source + ": not a YUV4MPEG2 stream (no 'YUV4MPEG2 ' signature)");
    // Must come before the tag loop: a CR would otherwise stick to the last token and be blamed on
    // that tag, or be stored unnoticed in an X tag.
    if (!line.empty() && line.back() == '\r')
        throw data_error(source +
                         ": malformed Y4M header: it ends in CR LF; Y4M lines end in LF alone");
    Y4mHeader h;
    bool has_w = false, has_h = false;
    std::string subsampling;  // 4:2:0 layout an XYSCSS tag names
    std::size_t pos = signature.size();
    while (pos <= line.size()) {
        std::size_t end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        const std::string token = line.substr(pos, end - pos);
        pos = end + 1;
        if (token.empty()) continue;  // tolerate doubled spaces
        const char tag = token[0];
        const std::string value = token.substr(1);
        switch (tag) {
            case 'W':
                h.size.width = parse_extent(value, 'W', source);
                has_w = true;
                break;
            case 'H':
                h.size.height = parse_extent(value, 'H', source);
                has_h = true;
                break;
            case 'F':
                if (!is_ratio(value))
                    throw data_error(source + ": malformed Y4M header: bad frame rate 'F" + value +
                                     "'");
                h.rate = value;
                break;
            case 'A':
                if (!is_ratio(value))
                    throw data_error(source + ": malformed Y4M header: bad aspect 'A" + value +
                                     "'");
                h.aspect = value;
                break;
            case 'I':
                if (value.size() != 1 || std::string("ptbm?").find(value[0]) == std::string::npos)
                    throw data_error(source + ": malformed Y4M header: bad interlacing 'I" + value +
                                     "'");
                h.interlace = value[0];
                break;
            case 'C':
                if (!is_420_layout(value)) throw unsupported_chroma(token, source);
                h.chroma = value;
                h.has_chroma_tag = true;
                break;
            case 'X':
                // Some writers name the subsampling here instead of (or beside) C,
                // in capitals: XYSCSS=420JPEG, XYSCSS=422, ...
                if (value.compare(0, 6, kSubsamplingTag) == 0) {
                    const std::string layout = lower(value.substr(6));
                    if (!is_420_layout(layout)) throw unsupported_chroma(token, source);
                    subsampling = layout;
                }
                // An XYSCSS tag is kept too, so format_y4m_header writes it out again and
                // describe_chroma can quote it.
                h.extras.push_back(value);
                break;
            default:
                throw data_error(source + ": malformed Y4M header: unknown tag '" + token + "'");
        }
    }
    // Decided after the loop because tags may come in any order and C wins over XYSCSS.
    // has_chroma_tag stays false, so describe_chroma can still say that no C tag was there.
    if (!h.has_chroma_tag && !subsampling.empty()) h.chroma = subsampling;
    if (!has_w || !has_h)
        throw data_error(source + ": malformed Y4M header: no " + std::string(has_w ? "H" : "W") +
                         " tag");
    check_dimensions(h.size, kExitData, source);
    return h;
}

bool is_frame_interlace(const std::string& value) {
    // The length is tested first so that the three index accesses stay in range; "tpi" passes.
    return value.size() == 3 && std::string("tTbB123").find(value[0]) != std::string::npos &&
           (value[1] == 'p' || value[1] == 'i') &&
           std::string("pi?").find(value[2]) != std::string::npos;
}

char swap_field_order(char interlace) {
    switch (interlace) {
        case 't': return 'b';
        case 'b': return 't';
        case 'T': return 'B';
        case 'B': return 'T';
        default: return interlace;
    }
}

std::string format_y4m_header(const Y4mHeader& h) {
    std::ostringstream out;
    out << kY4mSignature << " W" << h.size.width << " H" << h.size.height;
    // A rate that is not known is left out, whereas I, A and C are always written, from the
    // defaults if the input lacked them.
    if (!h.rate.empty()) out << " F" << h.rate;
    out << " I" << h.interlace << " A" << h.aspect << " C" << h.chroma;
    for (const auto& x : h.extras) out << " X" << x;
    out << '\n';
    return out.str();
}

double rate_to_fps(const std::string& rate) {
    const auto colon = rate.find(':');
    if (colon == std::string::npos) return 0;
    const double n = std::atof(rate.substr(0, colon).c_str());
    const double d = std::atof(rate.substr(colon + 1).c_str());
    // A zero denominator gives 0 instead of a division by zero; "30000:1001" gives about 29.97.
    return d > 0 ? n / d : 0;
}

std::string describe_chroma(const Y4mHeader& h) {
    if (h.has_chroma_tag) return "4:2:0 (C" + h.chroma + ")";
    for (const auto& x : h.extras)
        if (x.compare(0, 6, kSubsamplingTag) == 0) return "4:2:0 (X" + x + ", no C tag)";
    return "4:2:0 (C" + h.chroma + ", no C tag)";
}

std::string swap_ratio(const std::string& ratio) {
    const auto colon = ratio.find(':');
    // Needs a colon in ratio, which is_ratio and the default "0:0" ensure.
    return ratio.substr(colon + 1) + ":" + ratio.substr(0, colon);
}

// Multiplies the aspect by the horizontal shrink and divides it by the vertical one. For "1:1"
// from 1920x1080 to 960x1080 the products are 1920*1080 and 1080*960, which reduce to "2:1": half
// as many pixels, each twice as wide.
std::string scaled_aspect(const std::string& ratio, FrameSize from, FrameSize to) {
    const auto colon = ratio.find(':');
    const long long n = std::stoll(ratio.substr(0, colon)), d = std::stoll(ratio.substr(colon + 1));
    // Besides keeping an unknown aspect, this keeps zero out of the products below.
    if (n == 0 || d == 0) return ratio;
    // Both products stay below 2^62: 9-digit tags times 14-bit extents.
    unsigned long long num = static_cast<unsigned long long>(n) * from.width * to.height;
    unsigned long long den = static_cast<unsigned long long>(d) * from.height * to.width;
    const unsigned long long g = std::gcd(num, den);
    num /= g;
    den /= g;
    // Keep within what a Y4M tag holds by dropping precision.
    while (num > 999999999ULL || den > 999999999ULL) {
        // Halving both keeps the ratio nearly the same, and rounding up stops a small term from
        // reaching 0: 2000000001:3 becomes 1000000001:2, then 500000001:1.
        num = (num + 1) / 2;
        den = (den + 1) / 2;
    }
    return std::to_string(num) + ":" + std::to_string(den);
}

}  // namespace vframe_tool
