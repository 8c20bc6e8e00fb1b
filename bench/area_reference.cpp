// Double-precision box reference and PSNR for the area-resize quality figures
// (bench/area_quality.sh). Frames are raw I420 (chroma planes of the luma
// size halved, rounded up).
//   area_reference box IN.yuv W H OUT.yuv DW DH   every frame of IN shrunk by
//       exact-coverage box filtering (top-left mapping, samples past the edge
//       repeat the last), each plane with its own factors
//   area_reference psnr A.yuv B.yuv W H          PSNR of Y and of all planes
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> read_all(const char* path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

long frame_bytes(int w, int h) { return long(w) * h + 2L * ((w + 1) / 2) * ((h + 1) / 2); }

// Covered share of each source sample of [i / f, (i + 1) / f), f = n / size.
std::vector<std::vector<std::pair<int, double>>> box_axis(int size, int n) {
    std::vector<std::vector<std::pair<int, double>>> axis(n);
    const double len = double(size) / n;
    for (int i = 0; i < n; ++i) {
        const double a = i * len, b = (i + 1) * len;
        for (int k = int(std::floor(a)); k < b; ++k) {
            const double c = std::min(b, k + 1.0) - std::max(a, double(k));
            if (c > 0) axis[i].push_back({std::min(k, size - 1), c / len});
        }
    }
    return axis;
}

void box_plane(const unsigned char* src, int w, int h, unsigned char* dst, int dw, int dh) {
    const auto ax = box_axis(w, dw), ay = box_axis(h, dh);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            double v = 0;
            for (const auto& [sy, wy] : ay[y])
                for (const auto& [sx, wx] : ax[x]) v += wy * wx * src[long(sy) * w + sx];
            dst[long(y) * dw + x] =
                static_cast<unsigned char>(std::lround(std::min(255.0, std::max(0.0, v))));
        }
}

int box(int argc, char** argv) {
    if (argc != 8) return 2;
    const std::vector<unsigned char> in = read_all(argv[2]);
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]), dw = std::atoi(argv[6]),
              dh = std::atoi(argv[7]);
    const long fin = frame_bytes(w, h), fout = frame_bytes(dw, dh);
    std::vector<unsigned char> out;
    for (long f = 0; f + fin <= long(in.size()); f += fin) {
        std::vector<unsigned char> o(fout);
        const unsigned char* s = in.data() + f;
        const int cw = (w + 1) / 2, ch = (h + 1) / 2, cdw = (dw + 1) / 2, cdh = (dh + 1) / 2;
        box_plane(s, w, h, o.data(), dw, dh);
        box_plane(s + long(w) * h, cw, ch, o.data() + long(dw) * dh, cdw, cdh);
        box_plane(s + long(w) * h + long(cw) * ch, cw, ch,
                  o.data() + long(dw) * dh + long(cdw) * cdh, cdw, cdh);
        out.insert(out.end(), o.begin(), o.end());
    }
    std::ofstream(argv[5], std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), long(out.size()));
    return 0;
}

double psnr(double sse, double n) {
    return sse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * n / sse);
}

int psnr_of(int argc, char** argv) {
    if (argc != 6) return 2;
    const std::vector<unsigned char> a = read_all(argv[2]), b = read_all(argv[3]);
    const int w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    const long fb = frame_bytes(w, h), luma = long(w) * h;
    if (a.size() != b.size() || a.size() % fb != 0) {
        std::fprintf(stderr, "sizes differ: %zu and %zu bytes\n", a.size(), b.size());
        return 1;
    }
    double sse_y = 0, sse = 0, n_y = 0;
    for (long i = 0; i < long(a.size()); ++i) {
        const double d = double(a[i]) - b[i];
        sse += d * d;
        if (i % fb < luma) sse_y += d * d, n_y += 1;
    }
    std::printf("%.2f %.2f\n", psnr(sse_y, n_y), psnr(sse, double(a.size())));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int rc = mode == "box" ? box(argc, argv) : mode == "psnr" ? psnr_of(argc, argv) : 2;
    if (rc == 2)
        std::fprintf(stderr, "usage: area_reference box IN W H OUT DW DH | psnr A B W H\n");
    return rc;
}
