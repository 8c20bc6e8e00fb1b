// Buffers that end exactly at an inaccessible page (and, on request, start
// right after one), so that any read or write outside the plane faults.
#ifndef VFRAME_TESTS_GUARDED_BUFFER_H
#define VFRAME_TESTS_GUARDED_BUFFER_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace vframe_test {

// Maps whole pages between two inaccessible ones and opens only the middle, so a stray access past
// the chosen end faults at once. The constructor sets the bytes against one guard page; filling
// and copying then cover exactly size_ bytes from data_, and the destructor unmaps everything,
// guards included.
class GuardedBuffer {
public:
    enum Placement { kEndAtGuard, kStartAfterGuard };

    explicit GuardedBuffer(std::size_t size, Placement placement = kEndAtGuard)
        : size_(size), placement_(placement) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // Protection works on whole pages: with 4096-byte pages, 5 bytes give a body of 4096 and a
        // mapping of 12288, while 0 bytes give no body, just the two guards.
        const std::size_t body = (size + page - 1) / page * page;
        map_size_ = body + 2 * page;
        // No swap is reserved: a plane of far rows only costs the pages it touches.
        void* p =
            mmap(nullptr, map_size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<unsigned char*>(p);
        if (body && mprotect(base_ + page, body, PROT_READ | PROT_WRITE) != 0)
            throw std::runtime_error("mprotect failed");
        // For those 5 bytes at the end guard, data_ lies 4091 bytes into the body; an access to
        // the slack before it does not fault.
        data_ = placement == kEndAtGuard ? base_ + page + body - size : base_ + page;
    }
    ~GuardedBuffer() { munmap(base_, map_size_); }
    // A copy would unmap the same pages a second time.
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    Placement placement() const { return placement_; }
    unsigned char& operator[](std::size_t i) { return data_[i]; }

    void fill(unsigned char v) { std::memset(data_, v, size_); }
    void fill_random(std::uint32_t seed) {
        std::mt19937 rng(seed);
        for (std::size_t i = 0; i < size_; ++i) data_[i] = static_cast<unsigned char>(rng() >> 24);
    }
    std::vector<unsigned char> copy() const {
        return std::vector<unsigned char>(data_, data_ + size_);
    }

private:
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    Placement placement_ = kEndAtGuard;
    std::size_t map_size_ = 0;
};

// Gives the same bytes as fill_random for an equal seed and length, but in ordinary memory without
// guards.
inline std::vector<unsigned char> random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v) b = static_cast<unsigned char>(rng() >> 24);
    return v;
}

}  // namespace vframe_test

#endif  // VFRAME_TESTS_GUARDED_BUFFER_H
