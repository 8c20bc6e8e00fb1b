/*
 * Turns a call to any of the four entry points into a record on one shared list and answers with a
 * status chosen beforehand. The entry points build a Call, mostly with the header's builders, and
 * pass it to record(). Pixel pointers are stored without being read, so tests can use pointers to
 * no real image. The list and the status map are emptied together by reset(), so indices count
 * from there.
 */
#include "zt_recording.h"

#include <map>
#include <mutex>

namespace {

// Guards both the list and the status map.
std::mutex g_mutex;
std::vector<zt_recording::Call> g_calls;
std::map<int, int> g_status;

int record(const zt_recording::Call& c) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The index is taken before the append, so the first call after a reset is number 0.
    const int index = static_cast<int>(g_calls.size());
    g_calls.push_back(c);
    const auto it = g_status.find(index);
    return it == g_status.end() ? ztStsNoErr : it->second;
}

}  // namespace

namespace zt_recording {

void reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
    g_status.clear();
}

std::vector<Call> calls() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Returns a copy made under the lock, so later calls don't alter what the test holds.
    return g_calls;
}

void set_status_of_call(int index, int status) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Setting an index again replaces its status; this must happen before that call is made.
    g_status[index] = status;
}

}  // namespace zt_recording

using zt_recording::Call;
using zt_recording::Fn;

int zt_ippiResize_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                         unsigned char* pDst, int dstStep, IppiSize dstRoiSize, double xFactor,
                         double yFactor, int interpolation) {
    return record(zt_recording::resize(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize,
                                       xFactor, yFactor, interpolation));
}

int zt_ippiResizeCenter_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep,
                               IppiRect srcRoi, unsigned char* pDst, int dstStep,
                               IppiSize dstRoiSize, double xFactor, double yFactor, double xCenter,
                               double yCenter, int interpolation) {
    return record(zt_recording::resize_center(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep,
                                              dstRoiSize, xFactor, yFactor, xCenter, yCenter,
                                              interpolation));
}

int zt_ippiRotate_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                         unsigned char* pDst, int dstStep, IppiRect dstRoi, double angle,
                         double xShift, double yShift, int interpolation) {
    return record(zt_recording::rotate(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, angle,
                                       xShift, yShift, interpolation));
}

int zt_ippiMirror_8u_C1R(const unsigned char* pSrc, int srcStep, unsigned char* pDst, int dstStep,
                         IppiSize roiSize, int flip) {
    // The mirror has no builder in the header. Its flip axis travels in the interpolation field.
    Call c;
    c.fn = Fn::Mirror;
    c.src = pSrc;
    c.src_step = srcStep;
    c.dst = pDst;
    c.dst_step = dstStep;
    c.dst_size = roiSize;
    c.interpolation = flip;
    return record(c);
}
