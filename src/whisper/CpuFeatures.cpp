#include "whisper/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace whisper {

namespace {

CpuFeatures detect() {
    CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return f;
    const bool osxsave = ecx & (1u << 27);
    if (!osxsave)
        return f;
    // The operating system must save the vector registers: XCR0 bits 1 (SSE) and 2 (AVX).
    unsigned int xcr0Low = 0, xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & 6u) != 6u)
        return f;
    f.avx = ecx & (1u << 28);
    f.fma = f.avx && (ecx & (1u << 12));
    f.f16c = f.avx && (ecx & (1u << 29));
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        f.avx2 = f.avx && (ebx & (1u << 5));
#endif
    return f;
}

} // namespace

const CpuFeatures& CpuFeatures::host() {
    static const CpuFeatures features = detect();
    return features;
}

} // namespace whisper
