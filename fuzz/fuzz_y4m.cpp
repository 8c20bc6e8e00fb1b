// The tool's YUV4MPEG2 and raw readers on streams derived from the input,
// written to a file per process: free-form streams must end in frames or a
// data error (nothing else thrown, nothing read outside a frame), and streams
// built from a header and whole frames must read back exactly, a truncated
// last frame ending the stream with the frames before it and naming the cut.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tool_error.h"
#include "frame_source.h"
#include "y4m.h"

using namespace vframe_tool;

namespace {

// Frames beyond this size are not read (the reader would allocate them).
constexpr std::int64_t kMaxFrameBytes = 1 << 22;

// The process's stream files, removed when it exits.
struct StreamFiles {
    std::string paths[2];
    ~StreamFiles() {
        for (const std::string& p : paths)
            if (!p.empty()) std::remove(p.c_str());
    }
};

const std::string& stream_path(const char* extension) {
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static StreamFiles files;
    std::string& p = files.paths[std::strcmp(extension, ".y4m") == 0 ? 0 : 1];
    if (p.empty()) p = dir + "/vframe_fuzz_" + std::to_string(getpid()) + extension;
    return p;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) __builtin_trap();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        __builtin_trap();
    std::fclose(f);
}

// Reads every frame; the count of frames, or -1 after a data error.
long read_all(FrameSource& source, std::vector<std::string>* frames) {
    const FrameSize size = source.info().header.size;
    if (frame_bytes(size) > kMaxFrameBytes) return 0;
    Frame frame(size);
    long n = 0;
    try {
        while (source.read(frame)) {
            if (frames)
                frames->emplace_back(reinterpret_cast<const char*>(frame.data()), frame.bytes());
            ++n;
        }
    } catch (const ToolError& e) {
        if (e.status() != kExitData) __builtin_trap();
        return -1;
    }
    return n;
}

void free_form(FuzzedDataProvider& in, bool raw) {
    InputOptions options;
    if (raw) {
        options.size =
            FrameSize{in.ConsumeIntegralInRange(1, 40), in.ConsumeIntegralInRange(1, 40)};
        options.order = in.ConsumeBool() ? PlaneOrder::kI420 : PlaneOrder::kYV12;
    }
    options.name = stream_path(raw ? ".yuv" : ".y4m");
    write_file(options.name, in.ConsumeRemainingBytesAsString());
    try {
        std::unique_ptr<FrameSource> source = open_source(options);
        const Y4mHeader& h = source->info().header;
        // A header that parsed must format into one that parses to the same.
        if (!raw) {
            std::string line = format_y4m_header(h);
            line.pop_back();
            const Y4mHeader again = parse_y4m_header(line, "again");
            if (again.size != h.size || again.rate != h.rate || again.aspect != h.aspect ||
                again.interlace != h.interlace || again.chroma != h.chroma ||
                again.extras != h.extras)
                __builtin_trap();
            (void)rate_to_fps(h.rate);
            (void)describe_chroma(h);
        }
        const long n = read_all(*source, nullptr);
        if (raw && n >= 0 && source->info().frame_count != n) __builtin_trap();
    } catch (const ToolError& e) {
        if (e.status() != kExitData) __builtin_trap();
    }
}

std::string token(FuzzedDataProvider& in, const char* alphabet, std::size_t max) {
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, max);
    const std::size_t k = std::strlen(alphabet);
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += alphabet[in.ConsumeIntegralInRange<std::size_t>(0, k - 1)];
    return s;
}

// A well-formed stream of whole frames, the last one possibly cut short.
void built(FuzzedDataProvider& in) {
    Y4mHeader h;
    h.size = FrameSize{in.ConsumeIntegralInRange(1, 40), in.ConsumeIntegralInRange(1, 40)};
    const char* rates[] = {"25:1", "30000:1001", "0:0", "1:0", "999999999:1"};
    h.rate = rates[in.ConsumeIntegralInRange(0, 4)];
    h.interlace = "ptbm?"[in.ConsumeIntegralInRange(0, 4)];
    const char* aspects[] = {"0:0", "1:1", "128:117"};
    h.aspect = aspects[in.ConsumeIntegralInRange(0, 2)];
    const char* layouts[] = {"420jpeg", "420mpeg2", "420paldv", "420"};
    h.chroma = layouts[in.ConsumeIntegralInRange(0, 3)];
    const int extras = in.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < extras; ++i) {
        h.extras.push_back(token(in, "YSCSS=420jpegCOLORRANGE:FULL", 12));
        // A subsampling tag other than 4:2:0 is refused; keep the stream readable.
        if (h.extras.back().compare(0, 6, "YSCSS=") == 0) h.extras.back() = "YSCSS=420JPEG";
    }
    const bool params = in.ConsumeBool();  // frame headers with parameters
    const int count = in.ConsumeIntegralInRange(0, 4);
    const std::size_t cut = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<std::size_t>(1, 200);

    std::string stream = format_y4m_header(h);
    std::vector<std::string> frames;
    const std::size_t per_frame = static_cast<std::size_t>(frame_bytes(h.size));
    std::size_t last_start = stream.size();
    for (int i = 0; i < count; ++i) {
        last_start = stream.size();
        stream += "FRAME";
        // A mixed stream's frames carry a well-formed I parameter.
        if (params && h.interlace == 'm')
            stream += std::string(" I") + "tTbB123"[in.ConsumeIntegralInRange(0, 6)] +
                      "pi"[in.ConsumeIntegralInRange(0, 1)] +
                      "pi?"[in.ConsumeIntegralInRange(0, 2)];
        else if (params)
            stream += " " + token(in, "IXpt?=", 6);
        stream += "\n";
        std::string pixels = in.ConsumeBytesAsString(per_frame);
        pixels.resize(per_frame, static_cast<char>(0x5a + i));
        stream += pixels;
        frames.push_back(pixels);
    }
    // Cut inside the last frame's record (its FRAME line or its pixels).
    const bool truncated = count > 0 && cut > 0 && cut < stream.size() - last_start;
    if (truncated) stream.resize(stream.size() - cut);

    InputOptions options;
    options.name = stream_path(".y4m");
    write_file(options.name, stream);
    std::unique_ptr<FrameSource> source;
    try {
        source = open_source(options);
    } catch (const ToolError&) {
        __builtin_trap();  // a formatted header must open
    }
    const Y4mHeader& got = source->info().header;
    if (got.size != h.size || got.rate != h.rate || got.interlace != h.interlace ||
        got.aspect != h.aspect || got.chroma != h.chroma || got.extras != h.extras)
        __builtin_trap();
    if (!params && !truncated && source->info().frame_count != count) __builtin_trap();
    std::vector<std::string> read;
    const long n = read_all(*source, &read);
    if (n != (truncated ? count - 1 : count) ||
        source->truncation().frame != (truncated ? count : 0))
        __builtin_trap();
    for (std::size_t i = 0; i < read.size(); ++i)
        if (read[i] != frames[i]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: built(in); break;
        case 1: free_form(in, true); break;
        default: free_form(in, false); break;
    }
    return 0;
}
