// The parallel path: the same resize and rotation with flag 1, which splits
// each frame into bands of rows, one on the calling thread and one on the
// library's worker thread. The first parallel call starts the worker and runs
// as one band; later calls run two. The bytes equal the single-thread result,
// which this program checks for several frames. Exits 1 on a mismatch.
#include <vframe/vframe.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One packed YV12 frame: Y is w x h, U and V are (w + 1) / 2 x (h + 1) / 2.
struct Frame {
    int w, h;
    std::vector<unsigned char> bytes;
    Frame(int width, int height) : w(width), h(height), bytes(w * h + 2 * cw() * ch()) {}
    int cw() const { return (w + 1) / 2; }
    int ch() const { return (h + 1) / 2; }
    unsigned char* Y() { return bytes.data(); }
    unsigned char* U() { return Y() + w * h; }
    unsigned char* V() { return U() + cw() * ch(); }
};

}  // namespace

int main() {
    Frame src(1920, 1080), one(1280, 720), two(1280, 720);
    Frame turned_one(1080, 1920), turned_two(1080, 1920);
    IMG_PARAM S = {nullptr, src.w, src.h, src.w, 8, 0, 0, src.w, src.h};
    IMG_PARAM D = {nullptr, one.w, one.h, one.w, 8, 0, 0, one.w, one.h};

    bool ok = true;
    std::printf("bands per call before the first parallel call: %d\n",
                CWorkThreadPool::best_work_count());
    for (int frame = 0; frame < 3; ++frame) {
        for (size_t i = 0; i < src.bytes.size(); ++i)
            src.bytes[i] = static_cast<unsigned char>(i * 7 + frame * 13 + (i >> 11));

        // Resize: flag 0 on this thread, flag 1 across the pool.
        Resize_dispatch(one.Y(), one.U(), one.V(), src.Y(), src.U(), src.V(), one.w, src.w, S, D,
                        INTERPOLATION_BILINEAR, 0);
        Resize_dispatch(two.Y(), two.U(), two.V(), src.Y(), src.U(), src.V(), two.w, src.w, S, D,
                        INTERPOLATION_BILINEAR, 1);
        ok = ok && one.bytes == two.bytes;

        // Rotation by 90 degrees into 1080x1920 frames, both ways.
        Rotate_dispatch(turned_one.Y(), turned_one.U(), turned_one.V(), src.Y(), src.U(), src.V(),
                        turned_one.w, src.w, turned_one.w, turned_one.h, 90, 0);
        Rotate_dispatch(turned_two.Y(), turned_two.U(), turned_two.V(), src.Y(), src.U(), src.V(),
                        turned_two.w, src.w, turned_two.w, turned_two.h, 90, 1);
        ok = ok && turned_one.bytes == turned_two.bytes;
        std::printf("frame %d: parallel resize and rotation %s the single-thread bytes\n", frame,
                    ok ? "equal" : "DIFFER FROM");
    }
    std::printf("bands per call now: %d\n", CWorkThreadPool::best_work_count());
    return ok ? 0 : 1;
}
