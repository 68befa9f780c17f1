#pragma once

namespace whisper {

// What the processor and the operating system let the vector kernels use, read once with
// cpuid/xgetbv (the compilers' own feature test does not know every name on every version).
struct CpuFeatures {
    bool avx = false;
    bool avx2 = false;
    bool fma = false;
    bool f16c = false;

    static const CpuFeatures& host();
};

} // namespace whisper
