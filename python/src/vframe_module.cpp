// vframe._vframe: the plane calls of libvframe for numpy arrays. A Frame holds
// the caller's three uint8 arrays as they are; every call reads their current
// geometry, checks it, and hands the planes' own addresses and row strides to
// vframe_scale, vframe_rotate, vframe_mirror or vframe_flip with the
// interpreter lock released. Nothing is copied on the way in or out.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vframe_image.h"  // <prefix>/include/vframe, or the source tree's

namespace py = pybind11;

namespace {

// The limit also keeps later int sums small: a crop's x + width is at most 32768. The error texts
// and docstrings spell out 16384 by hand, so a change here has to be carried into them.
constexpr int kMaxSide = 16384;
// Caps a requested count and the affinity count alike.
constexpr int kMaxThreads = 64;
// Indexed like Frame's arrays_ and the plane array of vframe_image: 0 is luma, 1 is u, 2 is v, in
// both formats.
const char* const kPlaneNames[3] = {"y", "u", "v"};

std::string type_name(py::handle h) { return Py_TYPE(h.ptr())->tp_name; }

// The Python exception is set first because error_already_set takes over whatever is pending when
// it is constructed. Both steps use the interpreter, so the lock must be held here.
[[noreturn]] void raise_memory_error(const std::string& text) {
    PyErr_SetString(PyExc_MemoryError, text.c_str());
    throw py::error_already_set();
}

// Width comes first, as in the size arguments; array shapes in the messages are written (rows,
// columns) instead.
std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// An integer argument: Python ints and numpy integers, not floats or strings.
long long as_integer(py::handle h, const std::string& what) {
    // The test is the index protocol: an object with __index__ passes, bool included, while 2.0
    // and "2" do not.
    if (!PyIndex_Check(h.ptr()))
        throw py::type_error(what + " must be an integer, not " + type_name(h));
    // A value such as 2**80 comes back as the largest Py_ssize_t instead of raising, and the
    // callers' range checks then refuse it with their own messages.
    const Py_ssize_t value = PyNumber_AsSsize_t(h.ptr(), nullptr);  // clamps huge values
    // -1 is both a valid result and the error mark, so only a pending exception tells them apart.
    // An __index__ that raised has its own exception passed on.
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    return value;
}

// A tuple or list of exactly n integers.
std::vector<long long> integers(py::handle h, size_t n, const std::string& what,
                                const char* shape) {
    // Only the two built-in types are taken; a string or a numpy array of two numbers gets the
    // TypeError.
    if (!py::isinstance<py::tuple>(h) && !py::isinstance<py::list>(h))
        throw py::type_error(what + " must be a tuple " + shape + ", not " + type_name(h));
    const auto seq = py::reinterpret_borrow<py::sequence>(h);
    if (seq.size() != n)
        throw py::value_error(what + " must be a tuple " + shape + " of " + std::to_string(n) +
                              " integers, got " + std::to_string(seq.size()));
    std::vector<long long> values;
    // Each element goes through as_integer, so (640, 480.0) fails although its length is right.
    // The values stay long long because the callers range-check them before narrowing to int.
    for (size_t i = 0; i < n; ++i) values.push_back(as_integer(seq[i], what));
    return values;
}

// Lower-cases ASCII letters only, whatever the locale, so "BiLinear" matches and other characters
// pass unchanged. The parsers quote the caller's own spelling in their errors by casting the
// handle again.
std::string lower_text(py::handle h, const std::string& what) {
    if (!py::isinstance<py::str>(h))
        throw py::type_error(what + " must be a str, not " + type_name(h));
    std::string s = h.cast<std::string>();
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

int parse_format(py::handle h) {
    const std::string s = lower_text(h, "format");
    if (s == "i420") return VFRAME_I420;
    if (s == "yv12") return VFRAME_YV12;
    throw py::value_error("format must be 'i420' or 'yv12', got '" + h.cast<std::string>() + "'");
}

// A value other than VFRAME_YV12 reads as i420. Frames get their format from parse_format, from
// another frame or from the constant VFRAME_I420, so no third value arises.
const char* format_name(int format) { return format == VFRAME_YV12 ? "yv12" : "i420"; }

// "auto" is not settled here: it goes to the library as VFRAME_FILTER_AUTO, since the sizes that
// decide it are not known yet.
int parse_filter(py::handle h) {
    const std::string s = lower_text(h, "filter");
    if (s == "auto") return VFRAME_FILTER_AUTO;
    if (s == "nearest") return VFRAME_FILTER_NEAREST;
    if (s == "bilinear") return VFRAME_FILTER_BILINEAR;
    if (s == "cubic" || s == "bicubic") return VFRAME_FILTER_CUBIC;
    if (s == "area") return VFRAME_FILTER_AREA;
    throw py::value_error(
        "filter must be 'auto', 'nearest', 'bilinear', 'cubic' ('bicubic') or "
        "'area', got '" +
        h.cast<std::string>() + "'");
}

// The result is a set of flag bits with centre as the absence of one, so callers can or it with
// thread_flags into the flags of vframe_scale.
unsigned parse_grid(py::handle h) {
    const std::string s = lower_text(h, "grid");
    if (s == "centre" || s == "center") return 0;
    if (s == "corner") return VFRAME_GRID_CORNER;
    throw py::value_error("grid must be 'centre' ('center') or 'corner', got '" +
                          h.cast<std::string>() + "'");
}

// The processors this process may run on (its affinity mask), at most 64.
int processors() {
    // A failed query, for example when the kernel's mask is larger than cpu_set_t, falls back to
    // one thread.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    // A process pinned to 4 of 96 processors gets 4; one allowed all 96 gets 64.
    return std::max(1, std::min(CPU_COUNT(&set), kMaxThreads));
}

// Zero is resolved here, so callers see only 1..64. The mask is read on each such call, so a
// changed affinity takes effect at the next one.
int parse_threads(py::handle h) {
    const long long n = as_integer(h, "threads");
    if (n < 0 || n > kMaxThreads)
        throw py::value_error("threads must be 0 (one per processor) or 1.." +
                              std::to_string(kMaxThreads) + ", got " + std::to_string(n));
    return n == 0 ? processors() : static_cast<int>(n);
}

// One thread adds no bits at all; only counts from 2 up are encoded with VFRAME_THREADS.
unsigned thread_flags(int threads) {
    return threads > 1 ? VFRAME_THREADS(static_cast<unsigned>(threads)) : 0u;
}

// The sides arrive as long long so that 2**32 + 640 is refused; narrowed to int first, it would
// pass for 640.
void check_side(long long width, long long height, const std::string& what) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw py::value_error(what + " " + std::to_string(width) + "x" + std::to_string(height) +
                              " is outside 1..16384 on a side");
}

// One plane as a call sees it.
struct PlaneView {
    // A borrowed address: whoever makes the view must keep the array alive while using it.
    uint8_t* data;
    // Bytes from one row's start to the next, padding included.
    ptrdiff_t stride;
    int rows, columns;
};

// A 2-D uint8 numpy array.
py::array uint8_array(py::handle obj, const std::string& what) {
    if (!py::isinstance<py::array>(obj))
        throw py::type_error(what + " must be a numpy array, not " + type_name(obj));
    auto a = py::reinterpret_borrow<py::array>(obj);
    const py::dtype dt = a.dtype();
    // Kind and item size together admit only uint8: bool has kind 'b', int8 has kind 'i', and
    // uint16 fails on its size.
    if (dt.kind() != 'u' || dt.itemsize() != 1)
        throw py::type_error(what + " has dtype " + py::str(py::handle(dt)).cast<std::string>() +
                             "; planes are uint8 arrays");
    if (a.ndim() != 2)
        throw py::value_error(what + " has " + std::to_string(a.ndim()) +
                              " dimensions; a plane is a 2-D array (rows, columns)");
    return a;
}

// The plane's rows as numpy holds them: uint8, 2-D, each row contiguous, rows
// whole and in order (a row stride of at least the row).
PlaneView view_plane(py::handle obj, const std::string& what) {
    const py::array a = uint8_array(obj, what);
    const ptrdiff_t rows = a.shape(0), columns = a.shape(1);
    if (rows < 1 || columns < 1) throw py::value_error(what + " is empty");
    if (rows > kMaxSide || columns > kMaxSide)
        throw py::value_error(what + " has shape (" + std::to_string(rows) + ", " +
                              std::to_string(columns) + "), beyond 16384 on a side");
    // With one column the distance between samples is never used, so it is not tested. A slice
    // such as a[:, ::2] of a packed uint8 array fails here with 2 bytes between samples.
    if (columns > 1 && a.strides(1) != 1)
        throw py::value_error(what + ": its rows are not contiguous (" +
                              std::to_string(a.strides(1)) +
                              " bytes between samples); use numpy.ascontiguousarray");
    // The stride numpy records for a single row carries no meaning, so the row's length stands in
    // for it. Otherwise the array's own value is used: a[:, 10:50] of a packed 1920-wide plane has
    // 40 columns and keeps the stride 1920.
    ptrdiff_t stride = rows > 1 ? a.strides(0) : columns;
    // The comparison is signed, so it also refuses a[::-1], whose stride is negative, and a row
    // broadcast to many, whose stride is 0. Rows that overlap each other fail in the same way.
    if (stride < columns)
        throw py::value_error(what + ": its row stride of " + std::to_string(stride) +
                              " bytes is not whole rows in order (at least " +
                              std::to_string(columns) + ", the row)");
    // The const is cast away for sources and destinations alike, so this pointer says nothing
    // about permission to write; Frame::image tests the write flag for that. The local reference
    // ends on return, and the caller's handle has to keep the array alive.
    return {static_cast<uint8_t*>(const_cast<void*>(a.data())), stride, static_cast<int>(rows),
            static_cast<int>(columns)};
}

// Holds references to the three arrays rather than addresses, and fixes the format and luma size
// at construction; no method changes them later. A call gets fresh addresses from image, and
// copies arrays() to hold its own references while the interpreter lock is released.
class Frame {
public:
    Frame(py::object y, py::object u, py::object v, int format)
        : arrays_{std::move(y), std::move(u), std::move(v)}, format_(format) {
        // Luma alone defines the frame's size, so it is viewed first. The image call below
        // compares the planes with width_ and height_ and would refuse them if these were still 0.
        const PlaneView luma = view_plane(arrays_[0], "Frame: plane y");
        width_ = luma.columns;
        height_ = luma.rows;
        // Run for its checks only; the returned struct is dropped. Read-only planes are accepted
        // here because a frame may serve purely as a source.
        image("Frame:", false);
    }

    int format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::array<py::object, 3>& arrays() const { return arrays_; }

    // The planes as they are now, checked again: an array's shape can be
    // assigned and its write flag cleared after the frame was made.
    vframe_image image(const std::string& role, bool writable) const {
        vframe_image im{};
        im.format = format_;
        im.width = width_;
        im.height = height_;
        // Rounded up so that an odd last column or row keeps its chroma: a 5x3 frame needs chroma
        // planes of 3x2 samples, which is the numpy shape (2, 3).
        const int cw = (width_ + 1) / 2, ch = (height_ + 1) / 2;
        for (int p = 0; p < 3; ++p) {
            const std::string what = role + " plane " + kPlaneNames[p];
            const PlaneView v = view_plane(arrays_[p], what);
            const int want_w = p ? cw : width_, want_h = p ? ch : height_;
            // Luma is compared as well: it set the size at construction, but its array may have
            // been given another shape since. Its message names the frame's size, while the chroma
            // message gives the rounding rule.
            if (v.columns != want_w || v.rows != want_h) {
                if (p == 0)
                    throw py::value_error(what + " has shape (" + std::to_string(v.rows) + ", " +
                                          std::to_string(v.columns) + "); the frame was made " +
                                          size_text(width_, height_) + ", shape (" +
                                          std::to_string(height_) + ", " + std::to_string(width_) +
                                          ")");
                throw py::value_error(
                    what + " has shape (" + std::to_string(v.rows) + ", " +
                    std::to_string(v.columns) + "), but a " + size_text(width_, height_) +
                    " frame's chroma planes have shape (" + std::to_string(ch) + ", " +
                    std::to_string(cw) + "): ((height + 1) // 2, (width + 1) // 2)");
            }
            // Tested plane by plane and only for destinations, so a single read-only plane stops
            // the call before the library gets an address to write to.
            if (writable && !py::reinterpret_borrow<py::array>(arrays_[p]).writeable())
                throw py::value_error(what + " is read-only");
            im.plane[p] = v.data;
            im.stride[p] = v.stride;
        }
        return im;
    }

private:
    std::array<py::object, 3> arrays_;
    int format_;
    int width_ = 0, height_ = 0;
};

// A new frame of one contiguous buffer: Y, then the chroma planes in the
// format's order (U, V for I420; V, U for YV12), rows packed.
Frame empty_frame(int format, int width, int height) {
    check_side(width, height, "size");
    const ptrdiff_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    // For 5x3, luma is 15 and chroma 3 * 2 = 6, so the buffer holds 27 bytes and the chroma planes
    // start at 15 and 21.
    const ptrdiff_t luma = static_cast<ptrdiff_t>(width) * height, chroma = cw * ch;
    py::array_t<uint8_t> buffer(luma + 2 * chroma);
    uint8_t* base = buffer.mutable_data();
    const auto dt = py::dtype::of<uint8_t>();
    const ptrdiff_t first = luma, second = luma + chroma;
    // Naming buffer as the base makes pybind11 wrap this memory instead of copying it. Each view
    // holds a reference to it, so the memory lives until the last plane is released.
    py::array y(dt, {static_cast<ptrdiff_t>(height), static_cast<ptrdiff_t>(width)},
                {static_cast<ptrdiff_t>(width), ptrdiff_t{1}}, base, buffer);
    py::array c1(dt, {ch, cw}, {cw, ptrdiff_t{1}}, base + first, buffer);
    py::array c2(dt, {ch, cw}, {cw, ptrdiff_t{1}}, base + second, buffer);
    // c1 is the plane directly after the luma. In YV12 that is V, so the two are swapped to give
    // the constructor its fixed order y, u, v.
    return format == VFRAME_YV12 ? Frame(y, c2, c1, format) : Frame(y, c1, c2, format);
}

// PyAV's yuv420p array: (height * 3 / 2, width), C-contiguous, the Y rows then
// the U plane then the V plane, each packed.
Frame frame_from_yuv420p(py::handle obj) {
    const std::string what = "from_yuv420p: the array";
    const py::array a = uint8_array(obj, what);
    // The chroma offsets below are computed from the width alone, so padding between rows would
    // put them in the wrong place.
    if (!(a.flags() & py::array::c_style))
        throw py::value_error(what + " must be C-contiguous (one packed buffer)");
    const ptrdiff_t rows = a.shape(0), width = a.shape(1);
    // The array has height * 3 / 2 rows, so twice the rows must divide by 3. Six rows give 12 / 3
    // = 4, a height of 4; five rows leave 10 % 3 = 1 and are refused.
    if (width < 2 || width % 2 || rows < 3 || (rows * 2) % 3 || ((rows * 2) / 3) % 2)
        throw py::value_error(
            what + " has shape (" + std::to_string(rows) + ", " + std::to_string(width) +
            "); a yuv420p array is (height * 3 // 2, width) with even width and height (an odd "
            "frame's planes go to Frame(y, u, v))");
    const ptrdiff_t height = rows * 2 / 3;
    check_side(width, height, "from_yuv420p: the frame");
    const ptrdiff_t cw = width / 2, ch = height / 2;
    auto* base = static_cast<uint8_t*>(const_cast<void*>(a.data()));
    const auto dt = py::dtype::of<uint8_t>();
    // With 6 rows of 4 columns the height is 4: Y takes bytes 0 to 15, U starts at 16 and V at 16
    // + 2 * 2 = 20, ending at 24 = 6 * 4. The base keeps the caller's array alive, and pybind11
    // copies its flags, so views of a read-only array are read-only too.
    py::array y(dt, {height, width}, {width, ptrdiff_t{1}}, base, a);
    py::array u(dt, {ch, cw}, {cw, ptrdiff_t{1}}, base + width * height, a);
    py::array v(dt, {ch, cw}, {cw, ptrdiff_t{1}}, base + width * height + cw * ch, a);
    return Frame(y, u, v, VFRAME_I420);
}

// The reference points into the Python object, so it is valid only while something else holds that
// object.
const Frame& as_frame(py::handle h, const std::string& what) {
    if (!py::isinstance<Frame>(h))
        throw py::type_error(what + " must be a vframe.Frame, not " + type_name(h));
    return h.cast<const Frame&>();
}

// Raises Python exceptions, so it must run with the interpreter lock held, after the unlocked
// block has ended. Out of memory becomes MemoryError; other failures become ValueError, with a
// longer text for overlap.
void check_result(int code, const std::string& fn) {
    if (code == VFRAME_OK) return;
    const std::string text = fn + ": " + vframe_strerror(code);
    if (code == VFRAME_ENOMEM) raise_memory_error(text);
    if (code == VFRAME_EOVERLAP)
        throw py::value_error(fn +
                              ": the destination shares memory with the source or its planes "
                              "share memory with each other (" +
                              vframe_strerror(code) + ")");
    throw py::value_error(text);
}

// The destination: out as given (checked against the size and format the call
// writes) or a new frame.
py::object destination(py::handle out, const Frame& src, int width, int height,
                       const std::string& fn) {
    // The new frame takes the source's format, so its chroma order in the buffer follows the
    // source.
    if (out.is_none()) return py::cast(empty_frame(src.format(), width, height));
    const Frame& dst = as_frame(out, fn + ": out");
    if (dst.width() != width || dst.height() != height)
        throw py::value_error(fn + ": out is " + size_text(dst.width(), dst.height()) +
                              ", the call writes " + size_text(width, height));
    if (dst.format() != src.format())
        throw py::value_error(fn + ": out is " + format_name(dst.format()) + " and the frame " +
                              format_name(src.format()) + "; formats must match");
    // The caller's own object is returned, so in Python the result of a call with out=x is x
    // itself.
    return py::reinterpret_borrow<py::object>(out);
}

// Arguments parsed without looking at the source frame, so resize_many can parse once and apply
// the same values to each frame. Whether the crop fits, and a size taken from out, are settled
// later.
struct ScaleArgs {
    int width = 0, height = 0;  // 0: not given (each out's own)
    int filter = VFRAME_FILTER_AUTO;
    unsigned grid = 0;
    bool has_crop = false;
    vframe_rect crop{};
    int threads = 1;
};

// size may be None only when out is given.
ScaleArgs scale_args(py::handle size, py::handle filter, py::handle grid, py::handle crop,
                     py::handle threads, py::handle out, const std::string& fn) {
    ScaleArgs a;
    // Width and height stay 0 in this case, and the caller must fill them from out before it calls
    // destination.
    if (size.is_none()) {
        if (out.is_none()) throw py::type_error(fn + ": size is None and no out gives one");
    } else {
        const auto wh = integers(size, 2, fn + ": size", "(width, height)");
        check_side(wh[0], wh[1], fn + ": size");
        a.width = static_cast<int>(wh[0]);
        a.height = static_cast<int>(wh[1]);
    }
    a.filter = parse_filter(filter);
    a.grid = parse_grid(grid);
    if (!crop.is_none()) {
        const auto r = integers(crop, 4, fn + ": crop", "(x, y, width, height)");
        // Bounding the values first lets the casts below keep them and keeps the sums in
        // check_crop from overflowing. Small negative values pass here; check_crop refuses them
        // and names the frame's size.
        for (long long v : r)
            if (v < -kMaxSide || v > kMaxSide)
                throw py::value_error(fn + ": crop (" + std::to_string(r[0]) + ", " +
                                      std::to_string(r[1]) + ", " + std::to_string(r[2]) + ", " +
                                      std::to_string(r[3]) + ") is not inside the frame");
        a.has_crop = true;
        a.crop = {static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2]),
                  static_cast<int>(r[3])};
    }
    a.threads = parse_threads(threads);
    return a;
}

void check_crop(const ScaleArgs& a, const Frame& src, const std::string& fn) {
    if (!a.has_crop) return;
    const vframe_rect& c = a.crop;
    // The far edge may touch the frame's: in 640x480, x 600 with width 40 ends at 640 and is
    // accepted, while width 41 gives 641 and is refused.
    if (c.width < 1 || c.height < 1 || c.x < 0 || c.y < 0 || c.x + c.width > src.width() ||
        c.y + c.height > src.height())
        throw py::value_error(fn + ": crop (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                              ", " + std::to_string(c.width) + ", " + std::to_string(c.height) +
                              ") is not inside the " + size_text(src.width(), src.height()) +
                              " frame");
}

// Parses the arguments, checks the crop, views the source, then settles and views the destination;
// the library is called only after all of that. A bad source therefore raises before a new buffer
// is allocated.
py::object resize(py::handle frame, py::handle size, py::handle filter, py::handle grid,
                  py::handle crop, py::handle threads, py::handle out) {
    const std::string fn = "resize";
    const Frame& src = as_frame(frame, fn + ": frame");
    ScaleArgs a = scale_args(size, filter, grid, crop, threads, out, fn);
    check_crop(a, src, fn);
    const vframe_image s = src.image(fn + ": frame", false);
    // The size comes from out itself, so the size test in destination holds trivially and its
    // format test is the one that can still refuse.
    if (size.is_none()) {
        const Frame& given = as_frame(out, fn + ": out");
        a.width = given.width();
        a.height = given.height();
    }
    py::object result = destination(out, src, a.width, a.height, fn);
    const Frame& dst = result.cast<const Frame&>();
    vframe_image d = dst.image(fn + ": out", true);
    // Held for the call: the frames' arrays outlive it even if the frames change.
    const auto keep_src = src.arrays();
    const auto keep_dst = dst.arrays();
    int code;
    {
        // No Python object may be touched inside this block; s and d are plain structs. Its end
        // takes the lock back, which must happen before check_result raises and before keep_src
        // and keep_dst drop their references.
        py::gil_scoped_release unlocked;
        code = vframe_scale(&s, a.has_crop ? &a.crop : nullptr, &d, a.filter,
                            a.grid | thread_flags(a.threads));
    }
    check_result(code, fn);
    return result;
}

// Selects the library call in turn.
enum class Turn { kRotate, kMirror, kFlip };

// Shared body of rotate, mirror and flip, in the same order as resize: view the source, settle the
// destination, hold the arrays, release the lock, call, report. For kRotate the caller must
// already have limited degrees to 90, 180 or 270.
py::object turn(Turn kind, py::handle frame, int degrees, py::handle threads, py::handle out,
                const std::string& fn) {
    const Frame& src = as_frame(frame, fn + ": frame");
    const int n = parse_threads(threads);
    const vframe_image s = src.image(fn + ": frame", false);
    // A quarter turn exchanges the sides, so 640x480 becomes 480x640; a half turn, a mirror and a
    // flip keep them.
    const bool swaps = kind == Turn::kRotate && degrees != 180;
    py::object result = destination(out, src, swaps ? src.height() : src.width(),
                                    swaps ? src.width() : src.height(), fn);
    const Frame& dst = result.cast<const Frame&>();
    // When out is the source frame itself, s and d describe the same planes, which is the in-place
    // case of mirror and flip.
    vframe_image d = dst.image(fn + ": out", true);
    const auto keep_src = src.arrays();
    const auto keep_dst = dst.arrays();
    int code;
    {
        py::gil_scoped_release unlocked;
        const unsigned flags = thread_flags(n);
        switch (kind) {
            case Turn::kRotate: code = vframe_rotate(&s, &d, degrees, flags); break;
            case Turn::kMirror: code = vframe_mirror(&s, &d, flags); break;
            // As the default label, kFlip leaves no path on which code is unset.
            default: code = vframe_flip(&s, &d, flags); break;
        }
    }
    check_result(code, fn);
    return result;
}

py::object rotate(py::handle frame, py::handle degrees, py::handle threads, py::handle out) {
    const long long deg = as_integer(degrees, "rotate: degrees");
    // Angles are not reduced modulo 360, so -90 and 450 raise. After this test the cast to int
    // cannot change the value.
    if (deg != 90 && deg != 180 && deg != 270)
        throw py::value_error("rotate: degrees must be 90, 180 or 270 (counter-clockwise), got " +
                              std::to_string(deg));
    return turn(Turn::kRotate, frame, static_cast<int>(deg), threads, out, "rotate");
}

// The bytes from a plane's first sample to one past its last.
std::pair<uintptr_t, uintptr_t> span(const vframe_image& im, int p) {
    const int w = p ? (im.width + 1) / 2 : im.width, h = p ? (im.height + 1) / 2 : im.height;
    const auto start = reinterpret_cast<uintptr_t>(im.plane[p]);
    // The last row counts only its samples, while padding between rows lies inside the range. The
    // chroma of a 5x3 frame at stride 8 has w 3 and h 2, so it spans 8 * 1 + 3 = 11 bytes.
    return {start, start + static_cast<uintptr_t>(im.stride[p]) * (h - 1) + w};
}

// Refuses a batch in which one frame's destination shares bytes with another
// frame's source or destination: the frames run at the same time. (Within a
// frame the library's own check applies.)
void check_batch_overlap(const std::vector<vframe_image>& src, const std::vector<vframe_image>& dst,
                         const std::string& fn) {
    // One plane's half-open byte range, with the index of its frame in the batch and whether the
    // call writes it.
    struct Span {
        uintptr_t begin, end;
        size_t frame;
        bool written;
    };
    std::vector<Span> spans;
    for (size_t i = 0; i < dst.size(); ++i)
        for (int p = 0; p < 3; ++p) {
            const auto s = span(src[i], p), d = span(dst[i], p);
            spans.push_back({s.first, s.second, i, false});
            spans.push_back({d.first, d.second, i, true});
        }
    // Sorted by start, the inner loop below can stop at the first span that begins at or past the
    // end of span i, since later ones begin no earlier.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    // Only pairs from different frames with at least one written span count, so several frames may
    // read the same source. Ranges that merely touch, such as 0 to 16 and 16 to 20, do not meet.
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size() && spans[j].begin < spans[i].end; ++j)
            if (spans[i].frame != spans[j].frame && (spans[i].written || spans[j].written))
                throw py::value_error(
                    fn + ": frames " + std::to_string(std::min(spans[i].frame, spans[j].frame)) +
                    " and " + std::to_string(std::max(spans[i].frame, spans[j].frame)) +
                    " share memory that one of them writes");
}

py::list resize_many(py::handle frames, py::handle size, py::handle filter, py::handle grid,
                     py::handle crop, py::handle threads, py::handle out) {
    const std::string fn = "resize_many";
    // A Python str is a sequence too, so it is excluded by name to get this message rather than
    // one about its first character.
    if (!py::isinstance<py::sequence>(frames) || py::isinstance<py::str>(frames))
        throw py::type_error(fn + ": frames must be a sequence of vframe.Frame, not " +
                             type_name(frames));
    const auto in = py::reinterpret_borrow<py::sequence>(frames);
    const size_t n = in.size();
    py::sequence outs;
    if (!out.is_none()) {
        if (!py::isinstance<py::sequence>(out) || py::isinstance<py::str>(out))
            throw py::type_error(fn + ": out must be None or a sequence of vframe.Frame, not " +
                                 type_name(out));
        outs = py::reinterpret_borrow<py::sequence>(out);
        // Element i of out receives frame i, so the lengths must agree.
        if (outs.size() != n)
            throw py::value_error(fn + ": out has " + std::to_string(outs.size()) + " frames for " +
                                  std::to_string(n) + " frames");
    }
    const bool size_from_out = size.is_none();
    const ScaleArgs base = scale_args(size, filter, grid, crop, threads, out, fn);
    py::list results;
    // Both are filled completely before a worker takes the address of an element, because growing
    // a vector may move its elements.
    std::vector<vframe_image> src, dst;
    // Two entries per frame, the source's arrays and the destination's. The workers use bare
    // addresses with the lock released, so these references keep the memory in place until the
    // function returns.
    std::vector<std::array<py::object, 3>> keep;
    for (size_t i = 0; i < n; ++i) {
        const std::string at = fn + ": frame " + std::to_string(i);
        // Holds the element for this iteration, since f refers into it and a sequence may create
        // its elements on demand.
        const py::object item = in[i];
        const Frame& f = as_frame(item, at);
        check_crop(base, f, at);
        src.push_back(f.image(at, false));
        const py::object o = out.is_none() ? py::object(py::none()) : py::object(outs[i]);
        int w = base.width, h = base.height;
        // The destinations may then differ in size from one frame to the next; with a size given,
        // each must match it.
        if (size_from_out) {
            const Frame& od = as_frame(o, fn + ": out " + std::to_string(i));
            w = od.width();
            h = od.height();
        }
        py::object r = destination(o, f, w, h, fn + ": out " + std::to_string(i));
        const Frame& d = r.cast<const Frame&>();
        dst.push_back(d.image(fn + ": out " + std::to_string(i), true));
        keep.push_back(f.arrays());
        keep.push_back(d.arrays());
        results.append(r);
    }
    // Needs the whole batch, so it follows the loop, yet still precedes the first write. It also
    // catches one frame listed twice in out, as two written spans with the same start.
    check_batch_overlap(src, dst, fn);
    // An empty batch would make workers 0 and the division below a division by zero.
    if (n == 0) return results;

    // Each frame whole on one thread; with fewer frames than threads, each
    // frame's bands on the library's pool with its share of them.
    const size_t workers = std::min<size_t>(static_cast<size_t>(base.threads), n);
    // With 8 threads and 3 frames there are 3 workers of 8 / 3 = 2 threads each. With 8 threads
    // and 20 frames there are 8 workers of 1, and thread_flags adds nothing.
    const int per_frame = static_cast<int>(base.threads / workers);
    const unsigned flags = base.grid | thread_flags(per_frame);
    const vframe_rect* crop_rect = base.has_crop ? &base.crop : nullptr;
    // Each slot is written only by the worker that took its index and read only after the joins,
    // so no lock is needed.
    std::vector<int> codes(n, VFRAME_OK);
    {
        py::gil_scoped_release unlocked;
        // Hands out each index once, so a worker that finishes early takes the next frame. A
        // worker stops when the index it draws is n or more.
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1)) < n;)
                codes[i] = vframe_scale(&src[i], crop_rect, &dst[i], base.filter, flags);
        };
        std::vector<std::thread> pool;
        try {
            // Counts from 1 because the calling thread is a worker as well; with one worker no
            // thread is started.
            for (size_t t = 1; t < workers; ++t) pool.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads than asked for: the ones started and this one do the rest.
        }
        work();
        // The workers use next, codes and the image vectors by reference, so they must all have
        // ended before this block does.
        for (auto& t : pool) t.join();
    }
    // Codes are examined in batch order, so the failing frame with the lowest index is the one
    // reported, whichever finished first.
    for (size_t i = 0; i < n; ++i) check_result(codes[i], fn + ": frame " + std::to_string(i));
    return results;
}

}  // namespace

PYBIND11_MODULE(_vframe, m) {
    py::options options;
    // The docstrings open with signatures of their own. The setting lasts only as long as the
    // options object, which therefore has to outlive the definitions below.
    options.disable_function_signatures();

    m.doc() = R"(vframe's plane calls for numpy arrays: resize, right-angle turns, mirror and
flip of 4:2:0 frames, on the library's own kernels.

Frames. A Frame is width x height luma samples (plane y) and two chroma
planes (u, v) of (width + 1) // 2 x (height + 1) // 2 samples, chroma sited
at the centre of each 2x2 block of luma (MPEG-1 / JPEG siting). Each plane is
a 2-D numpy uint8 array of shape (rows, columns) with contiguous rows and any
row stride (a slice of a wider array, a decoder's padded lines); the frame
keeps the arrays themselves, and the calls read and write them where they
lie. Padding between rows is never read or written. Sizes are 1..16384 on a
side. The format ('i420' or 'yv12') tells only the order of the chroma planes
in one contiguous buffer (Frame.empty); planes are always (y, u, v).

Threads. threads=1 (the default): the call runs on the calling thread.
threads=n, 2..64: the frame is cut into bands of rows that up to n threads of
the library's worker pool run, whatever the pool's process-wide count.
threads=0: one per processor this process may run on (at most 64). Every
count gives the bytes of the single-thread call. The interpreter lock is
released while the library works, so other Python threads run meanwhile.

Errors. Arguments are checked before anything is written: a call that raises
has written nothing. TypeError: an argument of the wrong type (a plane that is
not a numpy array or not uint8, a size that is not a tuple of integers).
ValueError: wrong dimensions, planes whose shapes disagree with the luma
plane, strides that are not whole rows in order, rows that are not contiguous,
a read-only out, sizes outside 1..16384, a crop outside the frame, formats or
sizes that do not match, a destination sharing memory with its source.
MemoryError: scratch memory could not be had.)";

    // The type tests in as_frame and the cast in destination rely on this registration.
    py::class_<Frame>(m, "Frame", R"(Frame(y, u, v, format='i420')

A 4:2:0 frame of three planes held where the caller has them.

y is a (height, width) uint8 array; u and v are ((height + 1) // 2,
(width + 1) // 2). Each plane's rows must be contiguous (a column stride of 1
byte); the row stride is the plane's own, at least its row. format is 'i420'
or 'yv12' (the chroma order of a contiguous buffer; a destination's format
must match its source's). The arrays are kept, not copied: frame.planes
returns them, and writes into them show in the frame.)")
        .def(py::init([](py::object y, py::object u, py::object v, py::object format) {
                 // The format is parsed as an argument, before the constructor's body runs, so a
                 // bad format is reported ahead of a bad plane.
                 return Frame(std::move(y), std::move(u), std::move(v), parse_format(format));
             }),
             py::arg("y"), py::arg("u"), py::arg("v"), py::arg("format") = "i420")
        .def_property_readonly(
            "planes",
            [](const Frame& f) {
                // These are the stored objects, not copies, so Python code can reshape them or
                // clear their write flag behind the frame; image checks for that on each call.
                return py::make_tuple(f.arrays()[0], f.arrays()[1], f.arrays()[2]);
            },
            "The arrays (y, u, v), as given or as made.")
        .def_property_readonly("width", &Frame::width, "Luma samples per row.")
        .def_property_readonly("height", &Frame::height, "Luma rows.")
        .def_property_readonly(
            "size", [](const Frame& f) { return py::make_tuple(f.width(), f.height()); },
            "(width, height) in luma samples.")
        .def_property_readonly(
            "format", [](const Frame& f) { return std::string(format_name(f.format())); },
            "'i420' or 'yv12'.")
        .def_static(
            "empty",
            [](py::object format, py::handle width, py::handle height) {
                // Both sides stay long long until check_side has passed them, and only then are
                // cast to int. A bad size is thus reported before a bad format.
                const long long w = as_integer(width, "width"), h = as_integer(height, "height");
                check_side(w, h, "size");
                return empty_frame(parse_format(format), static_cast<int>(w), static_cast<int>(h));
            },
            py::arg("format"), py::arg("width"), py::arg("height"),
            R"(empty(format, width, height) -> Frame

A new frame of one contiguous uninitialised buffer: the Y rows, then the
chroma planes in the format's order (U then V for 'i420', V then U for
'yv12'), rows packed (strides width and (width + 1) // 2).)")
        .def_static("from_yuv420p", &frame_from_yuv420p, py::arg("array"),
                    R"(from_yuv420p(array) -> Frame

The frame in one (height * 3 // 2, width) uint8 array, as PyAV's
VideoFrame.to_ndarray() gives a yuv420p frame: the Y rows, then the U plane,
then the V plane, each packed. The array must be C-contiguous, its width and
height even; the planes are views of it (writes go to the array).)")
        .def("__repr__", [](const Frame& f) {
            return std::string("<vframe.Frame ") + format_name(f.format()) + " " +
                   size_text(f.width(), f.height()) + ">";
        });

    // The defaults go through the same parsers as arguments the caller gives.
    m.def(
        "resize", &resize, py::arg("frame"), py::arg("size"), py::arg("filter") = "auto",
        py::arg("grid") = "centre", py::arg("crop") = py::none(), py::arg("threads") = 1,
        py::arg("out") = py::none(),
        R"(resize(frame, size, filter='auto', grid='centre', crop=None, threads=1, out=None) -> Frame

Resizes the crop rectangle of frame (None: the whole frame) to size, a tuple
(width, height), each plane on its own: Y from the crop, U and V from the
crop's chroma rectangle, columns x // 2 to x // 2 + (width + 1) // 2 - 1 and
rows y // 2 to y // 2 + (height + 1) // 2 - 1 (FFmpeg's crop=...:exact=1).
crop is (x, y, width, height) in luma samples, odd origins and sizes allowed,
inside the frame. Reads only the crop's rectangles; writes every sample of the
destination planes and nothing else.

filter: 'nearest' (the nearest source sample; halves go right or down),
'bilinear' (two samples per axis, weights in 1/16384), 'cubic' or 'bicubic'
(four per axis, Lagrange, clamped to 0..255), 'area' (each sample the mean of
the source area it covers; an axis that does not shrink is bilinear), 'auto'
(area when both sides shrink, else bilinear).

grid: 'centre' (or 'center'): destination sample i samples the source at
(i + 0.5) * S / D - 0.5, pixel centres aligned as FFmpeg, OpenCV and PIL map,
edges clamped; 'corner': i * S / D, the entry points' mapping. S and D are the
plane's own sizes.

out: a Frame of size and the frame's format to write into (size may then be
None); it must not share memory with frame. Returns out, or a new frame.)");

    m.def("rotate", &rotate, py::arg("frame"), py::arg("degrees"), py::arg("threads") = 1,
          py::arg("out") = py::none(),
          R"(rotate(frame, degrees, threads=1, out=None) -> Frame

Turns frame by degrees counter-clockwise, 90, 180 or 270, into a frame of
height x width for 90 and 270 and width x height for 180. Each plane is turned
on its own, so an odd frame's chroma keeps its exact size. out must not share
memory with frame. Returns out, or a new frame.)");

    m.def(
        "mirror",
        [](py::handle frame, py::handle threads, py::handle out) {
            // turn reads degrees only for kRotate, so the 0 has no effect here.
            return turn(Turn::kMirror, frame, 0, threads, out, "mirror");
        },
        py::arg("frame"), py::arg("threads") = 1, py::arg("out") = py::none(),
        R"(mirror(frame, threads=1, out=None) -> Frame

Mirrors frame left to right into out, of the same size. out may be frame
itself (the same planes and strides): the frame is then mirrored in place.
Returns out, or a new frame.)");

    m.def(
        "flip",
        [](py::handle frame, py::handle threads, py::handle out) {
            return turn(Turn::kFlip, frame, 0, threads, out, "flip");
        },
        py::arg("frame"), py::arg("threads") = 1, py::arg("out") = py::none(),
        R"(flip(frame, threads=1, out=None) -> Frame

Turns frame upside down into out, of the same size; in place when out is
frame, as for mirror. Returns out, or a new frame.)");

    // Threads default to 0 here and to 1 in resize, so a plain batch call spreads over the
    // processors allowed to the process.
    m.def(
        "resize_many", &resize_many, py::arg("frames"), py::arg("size"), py::arg("filter") = "auto",
        py::arg("grid") = "centre", py::arg("crop") = py::none(), py::arg("threads") = 0,
        py::arg("out") = py::none(),
        R"(resize_many(frames, size, filter='auto', grid='centre', crop=None, threads=0, out=None) -> list[Frame]

Resizes every frame of the sequence frames as resize does, with the same
size, filter, grid and crop, the batch spread over threads threads (0: one
per processor this process may run on, at most 64): each frame is resized
whole by one thread; when the batch has fewer frames than threads, each
frame's rows are cut into bands for its share of them. out: None or a
sequence of as many frames (size may then be None: each out's own). Every
frame is checked before any is written; no destination may share memory with
another frame's source or destination. Returns the list of destinations.)");

    m.attr("__version__") = VFRAME_PYTHON_VERSION;
}
