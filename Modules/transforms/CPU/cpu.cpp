/*
 * Reads CPUID leaves 0 and 1 and decodes their registers into a processor description. The
 * constructor sets defaults and runs Initialize(), which gathers the raw registers and hands them
 * to describe_cpu(). That function decodes only the arrays it is given, so its result does not
 * depend on the processor it runs on.
 */
#include "cpu.h"

#include <cpuid.h>

#include <cstring>

#include "../instrset_internal.h"
#include "cpu_features.h"

// <cpuid.h> defines __cpuid as a macro; keep its expansion under another name
// and remove the macro so it cannot collide with base::__cpuid.
namespace {
inline void raw_cpuid(int* info, int leaf) {
    unsigned a, b, c, d;
    __cpuid(leaf, a, b, c, d);
    info[0] = static_cast<int>(a);
    info[1] = static_cast<int>(b);
    info[2] = static_cast<int>(c);
    info[3] = static_cast<int>(d);
}
inline void raw_cpuidex(int* info, int leaf, int subleaf) {
    unsigned a, b, c, d;
    __cpuid_count(leaf, subleaf, a, b, c, d);
    info[0] = static_cast<int>(a);
    info[1] = static_cast<int>(b);
    info[2] = static_cast<int>(c);
    info[3] = static_cast<int>(d);
}

// The copy comes from new[], matching the delete[] in the destructor and in describe_cpu().
char* copy_text(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    char* out = new char[n];
    std::memcpy(out, text, n);
    return out;
}
}  // namespace

#undef __cpuid

namespace base {

void __cpuid(int* cpuinfo, int leaf) { raw_cpuid(cpuinfo, leaf); }

void __cpuidex(int* cpuinfo, int leaf, int subleaf) { raw_cpuidex(cpuinfo, leaf, subleaf); }

CPU::CPU()
    : type(0),
      family(0),
      model(0),
      stepping(0),
      ext_model(0),
      ext_family(0),
      has_mmx(false),
      has_sse(false),
      has_sse2(false),
      has_sse3(false),
      has_ssse3(false),
      has_sse41(false),
      has_sse42(false),
      cpu_vendor(copy_text("unknown")) {
    Initialize();
}

CPU::~CPU() { delete[] cpu_vendor; }

void CPU::Initialize() {
    int leaf0[4] = {0, 0, 0, 0};
    int leaf1[4] = {0, 0, 0, 0};
    __cpuid(leaf0, 0);
    // Without leaf 1 the array stays zero, and describe_cpu() returns before reading it.
    if (leaf0[0] > 0) __cpuid(leaf1, 1);
    vframe_internal::describe_cpu(*this, leaf0, leaf1);
}

}  // namespace base

namespace vframe_internal {

void describe_cpu(base::CPU& cpu, const int leaf0[4], const int leaf1[4]) {
    char vendor[16] = {0};
    // The vendor text runs through EBX, EDX, ECX, hence indices 1, 3, 2; the zeroed tail of the
    // array terminates the 12 characters.
    std::memcpy(vendor, &leaf0[1], 4);
    std::memcpy(vendor + 4, &leaf0[3], 4);
    std::memcpy(vendor + 8, &leaf0[2], 4);
    if (leaf0[0] <= 0) return;

    const unsigned eax = static_cast<unsigned>(leaf1[0]);
    const unsigned ecx = static_cast<unsigned>(leaf1[2]);
    const unsigned edx = static_cast<unsigned>(leaf1[3]);
    // For EAX = 0x000906EA: stepping 10, model 14 + 16 * 9 = 158, family 6, type 0, ext_model 9,
    // ext_family 0.
    cpu.stepping = static_cast<int>(eax & 0xF);
    cpu.model = static_cast<int>(((eax >> 4) & 0xF) + 16 * ((eax >> 16) & 0xF));
    cpu.family = static_cast<int>((eax >> 8) & 0xF);
    cpu.type = static_cast<int>((eax >> 12) & 0x3);
    cpu.ext_model = static_cast<int>((eax >> 16) & 0xF);
    cpu.ext_family = static_cast<int>((eax >> 20) & 0xFF);

    // Copied before the old string is freed: if the allocation throws, cpu_vendor still points to
    // memory the object owns.
    char* name = copy_text(vendor);
    delete[] cpu.cpu_vendor;
    cpu.cpu_vendor = name;

    const CpuFeatures f = features_of_leaf1(ecx, edx);
    cpu.has_mmx = f.mmx;
    cpu.has_sse = f.sse;
    cpu.has_sse2 = f.sse2;
    cpu.has_sse3 = f.sse3;
    cpu.has_ssse3 = f.ssse3;
    cpu.has_sse41 = f.sse41;
    cpu.has_sse42 = f.sse42;
}

}  // namespace vframe_internal
