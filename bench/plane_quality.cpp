// vframe_scale in the centre grid against OpenCV's cv::resize on every plane:
// bilinear against INTER_LINEAR and area against INTER_AREA (and, where the
// destination grows, area against INTER_LINEAR too: an axis that does not
// shrink is bilinear), on shrinks and growths of odd and even sizes and one
// crop with an odd origin. Each plane is resized by OpenCV on its own, from
// the crop's rectangle of that plane to the destination's plane size, so the
// chroma has its own factors as in vframe. Two pictures: pseudo-random bytes
// (every rounding shows) and a zone plate (smooth, every frequency).
// Prints a Markdown table of the largest difference per plane and the share
// of samples that differ at all, and whether every sample is within 1; exits
// 1 if any row is not. Run by bench/plane_quality.sh.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "vframe_image.h"

namespace {

int half_up(int n) { return (n + 1) / 2; }

// A frame of three packed planes.
struct Frame {
    int w, h;
    std::vector<std::uint8_t> p[3];
    Frame(int w_, int h_) : w(w_), h(h_) {
        p[0].resize(std::size_t(w) * h);
        p[1].resize(std::size_t(half_up(w)) * half_up(h));
        p[2].resize(p[1].size());
    }
    int pw(int i) const { return i ? half_up(w) : w; }
    int ph(int i) const { return i ? half_up(h) : h; }
    cv::Mat mat(int i) { return cv::Mat(ph(i), pw(i), CV_8UC1, p[i].data()); }
    vframe_image image() {
        vframe_image im{};
        im.format = VFRAME_I420;
        im.width = w;
        im.height = h;
        for (int i = 0; i < 3; ++i) {
            im.plane[i] = p[i].data();
            im.stride[i] = pw(i);
        }
        return im;
    }
};

void fill_noise(Frame& f) {
    std::mt19937 rng(7);
    for (auto& plane : f.p)
        for (auto& b : plane) b = static_cast<std::uint8_t>(rng() >> 24);
}

// A zone plate per plane, each plane's own rings (so chroma differs from luma).
void fill_zone(Frame& f) {
    for (int i = 0; i < 3; ++i) {
        const int w = f.pw(i), h = f.ph(i);
        const double k = 3.14159265358979 / std::max(w, h) * (1 + i);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = x - w / 2.0, dy = y - h / 2.0;
                f.p[i][std::size_t(y) * w + x] = static_cast<std::uint8_t>(
                    std::lround(127.5 + 127.5 * std::cos(k * (dx * dx + dy * dy) / 8)));
            }
    }
}

struct Case {
    int sw, sh, dw, dh;
    vframe_rect crop;  // width 0: the whole source
};

struct Compare {
    const char* ours;
    int filter;
    const char* theirs;
    int inter;
};

const Compare kBilinear{"bilinear", VFRAME_FILTER_BILINEAR, "INTER_LINEAR", cv::INTER_LINEAR};
const Compare kArea{"area", VFRAME_FILTER_AREA, "INTER_AREA", cv::INTER_AREA};
const Compare kAreaLinear{"area", VFRAME_FILTER_AREA, "INTER_LINEAR", cv::INTER_LINEAR};

std::string geometry(const Case& c) {
    char text[96];
    if (c.crop.width)
        std::snprintf(text, sizeof text, "%dx%d, crop %dx%d at (%d,%d), to %dx%d", c.sw, c.sh,
                      c.crop.width, c.crop.height, c.crop.x, c.crop.y, c.dw, c.dh);
    else
        std::snprintf(text, sizeof text, "%dx%d to %dx%d", c.sw, c.sh, c.dw, c.dh);
    return text;
}

// One row: the largest difference and the share of differing samples per
// plane. Returns whether every sample is within 1; a row not counted says so
// in its last column.
bool row(const Case& c, const Compare& cmp, Frame& src, const char* picture, bool counted = true) {
    Frame ours(c.dw, c.dh), theirs(c.dw, c.dh);
    const vframe_image s = src.image();
    vframe_image d = ours.image();
    const vframe_rect whole{0, 0, c.sw, c.sh};
    const vframe_rect crop = c.crop.width ? c.crop : whole;
    const int code = vframe_scale(&s, &crop, &d, cmp.filter, 0);
    if (code != VFRAME_OK) {
        std::printf("| %s | %s | %s vs %s | %s | | | |\n", geometry(c).c_str(), picture, cmp.ours,
                    cmp.theirs, vframe_strerror(code));
        return false;
    }
    std::string cells;
    bool within = true;
    for (int i = 0; i < 3; ++i) {
        // The plane's rectangle of the crop: luma as given, chroma x / 2,
        // y / 2, (width + 1) / 2 x (height + 1) / 2.
        const cv::Rect r =
            i ? cv::Rect(crop.x / 2, crop.y / 2, half_up(crop.width), half_up(crop.height))
              : cv::Rect(crop.x, crop.y, crop.width, crop.height);
        cv::Mat out = theirs.mat(i);
        cv::resize(src.mat(i)(r), out, out.size(), 0, 0, cmp.inter);
        int worst = 0;
        std::size_t differ = 0;
        for (std::size_t k = 0; k < ours.p[i].size(); ++k) {
            const int diff = std::abs(int(ours.p[i][k]) - int(theirs.p[i][k]));
            worst = std::max(worst, diff);
            differ += diff != 0;
        }
        within &= worst <= 1;
        char cell[48];
        std::snprintf(cell, sizeof cell, " %d (%.2f%%) |", worst,
                      100.0 * double(differ) / double(ours.p[i].size()));
        cells += cell;
    }
    std::printf("| %s | %s | %s vs %s |%s %s |\n", geometry(c).c_str(), picture, cmp.ours,
                cmp.theirs, cells.c_str(),
                within    ? "yes"
                : counted ? "NO"
                          : "no (not counted: vframe's area grows bilinear)");
    return within;
}

}  // namespace

int main() {
    cv::setNumThreads(1);
    const Case shrinks[] = {
        {1920, 1080, 1280, 720, {}}, {1920, 1080, 960, 540, {}},
        {1920, 1080, 853, 480, {}},  {1920, 1080, 641, 360, {}},
        {1920, 1080, 5, 5, {}},      {1920, 1080, 3, 3, {}},
        {1366, 767, 683, 383, {}},   {1920, 1080, 1280, 720, {1, 1, 1917, 1077}},
    };
    const Case grows[] = {
        {1280, 720, 1920, 1080, {}}, {853, 480, 1920, 1080, {}}, {641, 361, 1280, 720, {}},
        {5, 5, 17, 17, {}},          {3, 3, 16, 16, {}},
    };
    std::printf(
        "| geometry | picture | vframe_scale (centre grid) vs cv::resize | Y max (share "
        "differing) | U | V | all within 1 |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    bool all = true;
    for (const char* picture : {"noise", "zone plate"}) {
        const bool noise = picture[0] == 'n';
        for (const Case& c : shrinks) {
            Frame src(c.sw, c.sh);
            noise ? fill_noise(src) : fill_zone(src);
            all &= row(c, kBilinear, src, picture);
            all &= row(c, kArea, src, picture);
        }
        for (const Case& c : grows) {
            Frame src(c.sw, c.sh);
            noise ? fill_noise(src) : fill_zone(src);
            all &= row(c, kBilinear, src, picture);
            // INTER_AREA grows by its own rule; vframe's area grows bilinear.
            row(c, kArea, src, picture, false);
            all &= row(c, kAreaLinear, src, picture);
        }
    }
    std::printf("\n%s\n", all ? "every compared sample within 1 (area growths against "
                                "INTER_AREA shown, not counted)"
                              : "SOME SAMPLES DIFFER BY MORE THAN 1");
    return all ? 0 : 1;
}
