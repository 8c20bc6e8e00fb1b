/*
 * Parses the test picture's name and paints its frames purely from the frame index, so the same
 * index and size give the same picture. draw_testsrc works in layers: bars, gradient, number
 * strip, then the box, painted over what lies beneath. fill_rect clips to the frame, which lets
 * the callers pass edges that stick out or rectangles that shrink to nothing.
 */
#include "testsrc.h"

#include <algorithm>
#include <cstring>

#include "tool_error.h"

namespace vframe_tool {

namespace {

struct Yuv {
    unsigned char y, u, v;
};

// 75% colour bars (white, yellow, cyan, green, magenta, red, blue) in BT.601
// limited range.
constexpr Yuv kBars[] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                         {84, 184, 198},  {65, 100, 212}, {35, 212, 114}};
constexpr int kBarCount = sizeof(kBars) / sizeof(kBars[0]);
constexpr Yuv kBox = {210, 16, 146};  // bright yellow-green box
constexpr int kNumberBits = 16;

void fill_rect(Frame& f, int x0, int y0, int x1, int y1, Yuv c) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, f.width());
    y1 = std::min(y1, f.height());
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y)
        std::memset(f.y() + static_cast<std::ptrdiff_t>(y) * f.width() + x0, c.y, x1 - x0);
    // Chroma samples whose 2x2 luma block touches the rectangle.
    const int cx0 = x0 / 2, cx1 = (x1 + 1) / 2, cy0 = y0 / 2, cy1 = (y1 + 1) / 2;
    // The end is rounded up: luma columns 3 and 4 (x0 = 3, x1 = 5) give chroma columns 1 and 2,
    // cx1 being 3.
    for (int y = cy0; y < cy1; ++y) {
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * f.chroma_width();
        std::memset(f.u() + row + cx0, c.u, cx1 - cx0);
        std::memset(f.v() + row + cx0, c.v, cx1 - cx0);
    }
}

}  // namespace

bool is_testsrc_name(const std::string& name) {
    return name == "testsrc" || name.compare(0, 8, "testsrc:") == 0;
}

TestsrcParams parse_testsrc(const std::string& name) {
    if (!is_testsrc_name(name)) throw usage_error("'" + name + "' is not a test picture name");
    TestsrcParams request;
    if (name.size() == 7) return request;
    const std::string rest = name.substr(8);
    const auto colon = rest.find(':');
    request.size = parse_size(rest.substr(0, colon), "testsrc");
    if (colon != std::string::npos) {
        const std::string count = rest.substr(colon + 1);
        // Twelve digits at most keep the value well inside 64 bits, so stoll cannot throw its own
        // out-of-range error.
        const bool digits = !count.empty() && count.size() <= 12 &&
                            count.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stoll(count) < 1)
            throw usage_error("testsrc: expected a frame count of at least 1, got '" + count + "'");
        request.frames = std::stoll(count);
    }
    return request;
}

void draw_testsrc(Frame& f, std::int64_t index) {
    const int w = f.width(), h = f.height();
    const int bars_bottom = h / 2;
    const int gradient_bottom = h - std::max(1, h / 8);

    // Neighbouring bars share one computed edge, so rounding leaves no gap: at width 640 the first
    // ends and the second starts at 91.
    for (int i = 0; i < kBarCount; ++i)
        fill_rect(f, i * w / kBarCount, 0, (i + 1) * w / kBarCount, bars_bottom, kBars[i]);

    // Gradient: luma 16..235 from left to right, neutral chroma.
    fill_rect(f, 0, bars_bottom, w, h, {16, 128, 128});
    for (int y = bars_bottom; y < gradient_bottom; ++y) {
        unsigned char* row = f.y() + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] = static_cast<unsigned char>(16 + (w > 1 ? x * 219 / (w - 1) : 0));
    }

    // Frame number, 16 blocks along the bottom strip: white for 1, black for 0.
    for (int bit = 0; bit < kNumberBits; ++bit) {
        // Only the low 16 bits show: index 5 lights blocks 13 and 15, and index 65536 looks like
        // 0.
        const bool on = (index >> (kNumberBits - 1 - bit)) & 1;
        fill_rect(f, bit * w / kNumberBits + 1, gradient_bottom, (bit + 1) * w / kNumberBits - 1, h,
                  on ? Yuv{235, 128, 128} : Yuv{16, 128, 128});
    }

    // Moving box: one eighth of the shorter side, sliding right and down.
    const int side = std::max(2, std::min(w, h) / 8);
    // At 640x480 the side is 60 and span_x 580, so the box is back at the left edge at index 145.
    // The minimum of 1 keeps the modulo from dividing by zero.
    const int span_x = std::max(1, w - side), span_y = std::max(1, h - side);
    const int bx = static_cast<int>((index * 4) % span_x);
    const int by = static_cast<int>((index * 3) % span_y);
    fill_rect(f, bx, by, bx + side, by + side, kBox);
}

}  // namespace vframe_tool
