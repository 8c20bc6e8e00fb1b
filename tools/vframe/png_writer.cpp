/*
 * Converts YUV frames to RGB and writes them as PNG pictures through libpng, and handles numbered
 * output names. write_png supplies the row buffer and failure record; encode then converts and
 * writes one row at a time. Errors from libpng or the stream reach on_png_error, which jumps back
 * into encode, and come out as false with a message. A name must pass is_png_pattern before
 * expand_png_pattern, which relies on its checks.
 */
#include "png_writer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "tool_error.h"

namespace vframe_tool {

namespace {

// Byte inputs can convert to values outside 0 to 255: with neutral chroma, luma 255 gives 278 and
// luma 0 gives -19.
inline unsigned char clamp_byte(int v) {
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

struct PngFailure {
    std::jmp_buf jump;
    char message[256];
    std::FILE* file;
    int err;  // why the file could not be written, 0 for a libpng failure
};

// libpng requires its error handler not to return, so this keeps up to 255 characters of the text
// and jumps to the setjmp in encode, which must still be running.
void on_png_error(png_structp png, png_const_charp text) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", text ? text : "libpng error");
    std::longjmp(failure->jump, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng's own output functions report only "Write Error"; these keep the
// system's reason.
void on_png_write(png_structp png, png_bytep data, png_size_t n) {
    auto* failure = static_cast<PngFailure*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, n, failure->file) != n) {
        failure->err = errno ? errno : EIO;
        png_error(png, std::strerror(failure->err));
    }
}

void on_png_flush(png_structp png) {
    auto* failure = static_cast<PngFailure*>(png_get_io_ptr(png));
    if (std::fflush(failure->file) != 0) {
        failure->err = errno ? errno : EIO;
        png_error(png, std::strerror(failure->err));
    }
}

// Everything touched between setjmp and longjmp lives in plain storage that
// the caller owns, so no destructor is skipped by the jump.
bool encode(std::FILE* file, const Frame& frame, unsigned char* row, PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (!png) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    // Passes with 0 at first; a later libpng error comes back here with 1. png and info still hold
    // their values then, because nothing changes them between setjmp and the error.
    if (setjmp(failure.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    failure.file = file;
    png_set_write_fn(png, &failure, on_png_write, on_png_flush);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, frame.width(), frame.height(), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height(); ++y) {
        yuv_row_to_rgb(frame, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// The last pixel of a row 5 wide reads chroma sample 2, so an odd size needs its chroma halves
// rounded up.
void yuv_row_to_rgb(const Frame& f, int y, unsigned char* rgb) {
    const unsigned char* ys = f.y() + static_cast<std::ptrdiff_t>(y) * f.width();
    const std::ptrdiff_t crow = static_cast<std::ptrdiff_t>(y / 2) * f.chroma_width();
    const unsigned char* us = f.u() + crow;
    const unsigned char* vs = f.v() + crow;
    // Fixed-point BT.601 limited range: 1.164, 1.596, 0.391, 0.813, 2.018 in 1/256.
    for (int x = 0; x < f.width(); ++x) {
        const int c = 298 * (ys[x] - 16);
        const int d = us[x / 2] - 128;
        const int e = vs[x / 2] - 128;
        // Adding 128 rounds the shift to nearest. Y 81, U 90, V 240 give c 19370, d -38, e 112,
        // hence 255, 0 and -1, which is clamped to 0: pure red.
        rgb[3 * x + 0] = clamp_byte((c + 409 * e + 128) >> 8);
        rgb[3 * x + 1] = clamp_byte((c - 100 * d - 208 * e + 128) >> 8);
        rgb[3 * x + 2] = clamp_byte((c + 516 * d + 128) >> 8);
    }
}

// Leaves file open. True means the stream took the whole picture; bytes may still be buffered, so
// a full disk can show up as late as the flush or close.
bool write_png(std::FILE* file, const Frame& frame, std::string& message) {
    std::vector<unsigned char> row(static_cast<std::size_t>(frame.width()) * 3);
    PngFailure failure{};
    if (encode(file, frame, row.data(), failure)) return true;
    message = failure.message;
    return false;
}

bool is_png_pattern(const std::string& name) {
    int conversions = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') continue;
        if (i + 1 < name.size() && name[i + 1] == '%') {
            ++i;
            continue;
        }
        // An optional 0 flag and a width of 1 to 9: a wider field would
        // outgrow the name buffer and give every frame the same name.
        std::size_t j = i + 1;
        if (j < name.size() && name[j] == '0') ++j;
        if (j < name.size() && name[j] >= '1' && name[j] <= '9') ++j;
        // The last test refuses "%0d", where j stops right after the 0 flag. "%03d" passes with j
        // at i + 3; "%12d" fails because j stops at the 2.
        if (j >= name.size() || name[j] != 'd' || (j == i + 2 && name[i + 1] == '0'))
            throw usage_error("output pattern '" + name +
                              "': only %d, %Nd or %0Nd (N from 1 to 9) may number the frames");
        ++conversions;
        i = j;
    }
    if (conversions > 1)
        throw usage_error("output pattern '" + name + "' numbers the frames more than once");
    return conversions == 1;
}

// The scans here have no end check, so pattern must be one that is_png_pattern accepted without
// throwing.
std::string expand_png_pattern(const std::string& pattern, long long number) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (pattern[j] != 'd') ++j;
        // The number is a long long, so "%03d" is rebuilt as "%03lld", and 7 becomes "007".
        const std::string conversion = pattern.substr(i, j - i) + "lld";
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, conversion.c_str(), number);
        out += buffer;
        i = j;
    }
    return out;
}

}  // namespace vframe_tool
