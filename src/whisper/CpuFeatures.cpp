#include "whisper/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vesk::whisper {

namespace {

CpuFeatures detect() {
    CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return f;
    const unsigned osxsaveAvx = (1u << 27) | (1u << 28);
    if ((ecx & osxsaveAvx) != osxsaveAvx)
        return f;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6u) != 6u) // the system does not save the AVX registers
        return f;
    f.avx = true;
    f.fma = (ecx & (1u << 12)) != 0;
    f.f16c = (ecx & (1u << 29)) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        f.avx2 = (ebx & (1u << 5)) != 0;
        // Opmask and both halves of the upper vector registers saved by the system too.
        f.avx512f = (ebx & (1u << 16)) != 0 && (low & 0xe0u) == 0xe0u;
        f.avx512bw = f.avx512f && (ebx & (1u << 30)) != 0;
    }
#endif
    return f;
}

} // namespace

const CpuFeatures& cpuFeatures() {
    static const CpuFeatures features = detect();
    return features;
}

} // namespace vesk::whisper
