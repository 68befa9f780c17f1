#pragma once

namespace vesk::whisper {

// Vector instruction sets this CPU and system can run, detected once. Read through cpuid
// directly, since not every compiler's __builtin_cpu_supports knows "f16c".
struct CpuFeatures {
    bool avx = false; // includes the system saving the AVX registers
    bool avx2 = false;
    bool fma = false;
    bool f16c = false;
    bool avx512f = false;  // includes the system saving the 512-bit registers
    bool avx512bw = false; // bytes and words in 512-bit registers
};

const CpuFeatures& cpuFeatures();

} // namespace vesk::whisper
