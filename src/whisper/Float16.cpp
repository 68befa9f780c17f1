/*
 * Converts between half and single precision, one value at a time through bit operations or a row
 * at a time. The row functions check a CPU flag on x86 and take eight values per step with F16C,
 * leaving the last n % 8 to the scalar functions. On other architectures they are plain scalar
 * loops, so callers use the same interface everywhere.
 */
#include "whisper/Float16.h"

#include "whisper/CpuFeatures.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vesk::whisper {

float halfToFloat(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    const uint32_t exponent = (h >> 10) & 0x1f;
    uint32_t mantissa = h & 0x3ff;
    uint32_t bits;
    if (exponent == 0x1f) {
        bits = sign | 0x7f800000u | (mantissa << 13); // infinity or NaN
    } else if (exponent != 0) {
        // Moves the exponent from bias 15 to bias 127, a difference of 112: 1.0 is 0x3c00 with
        // exponent 15, which becomes 127.
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else { // subnormal half: normalise
        // 113 is the float exponent of 2^-14, the weight of bit 0x400. Each shift towards that bit
        // costs one: 0x0001 shifts ten times and ends at 103, which is 2^-24.
        uint32_t e = 113;
        while ((mantissa & 0x400) == 0) {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (e << 23) | ((mantissa & 0x3ff) << 13);
    }
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint16_t floatToHalf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t exponent = (bits >> 23) & 0xff;
    uint32_t mantissa = bits & 0x7fffff;
    if (exponent == 0xff) // infinity stays infinity, NaN stays a quiet NaN
        return uint16_t(sign | 0x7c00 | (mantissa ? 0x200 | (mantissa >> 13) : 0));
    const int32_t e = int32_t(exponent) - 127 + 15;
    if (e >= 0x1f)
        return uint16_t(sign | 0x7c00); // overflow
    if (e <= 0) {
        // At e = -10 the value is at least 2^-25, half the smallest subnormal, so rounding still
        // decides: exactly 2^-25 ties to even and gives 0, anything above gives 1.
        if (e < -10)
            return sign; // below half the smallest subnormal
        mantissa |= 0x800000;
        const int shift = 14 - e;
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1)))
            ++half;
        // Rounding up from 0x3ff yields 0x400, which is already the encoding of the smallest
        // normal half.
        return uint16_t(sign | half);
    }
    uint32_t half = (uint32_t(e) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1fff;
    // 65520 has half = 0x7bff and rest = 0x1000: the tie meets an odd value, and the carry gives
    // 0x7c00, infinity.
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half; // a carry into the exponent is the correct rounding (up to infinity)
    return uint16_t(sign | half);
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

// Built for F16C regardless of the compile flags; only called after the CPU check.
__attribute__((target("f16c,avx"))) void halfToFloatF16C(const uint16_t* src, float* dst,
                                                         size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm256_storeu_ps(dst + i, _mm256_cvtph_ps(h));
    }
    for (; i < n; ++i)
        dst[i] = halfToFloat(src[i]);
}

__attribute__((target("f16c,avx"))) void floatToHalfF16C(const float* src, uint16_t* dst,
                                                         size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The rounding mode is given explicitly, so the vector part rounds ties to even like the
        // scalar tail, whatever mode the thread has set.
        const __m128i h = _mm256_cvtps_ph(_mm256_loadu_ps(src + i), _MM_FROUND_TO_NEAREST_INT);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), h);
    }
    for (; i < n; ++i)
        dst[i] = floatToHalf(src[i]);
}

// Set during static initialisation; until then it reads false, which selects the scalar loops.
const bool kF16C = cpuFeatures().f16c;

} // namespace

bool hasF16C() {
    return kF16C;
}

void halfToFloatRow(const uint16_t* src, float* dst, size_t n) {
    if (kF16C)
        return halfToFloatF16C(src, dst, n);
    for (size_t i = 0; i < n; ++i)
        dst[i] = halfToFloat(src[i]);
}

void floatToHalfRow(const float* src, uint16_t* dst, size_t n) {
    if (kF16C)
        return floatToHalfF16C(src, dst, n);
    for (size_t i = 0; i < n; ++i)
        dst[i] = floatToHalf(src[i]);
}
#else
bool hasF16C() {
    return false;
}

void halfToFloatRow(const uint16_t* src, float* dst, size_t n) {
    for (size_t i = 0; i < n; ++i)
        dst[i] = halfToFloat(src[i]);
}

void floatToHalfRow(const float* src, uint16_t* dst, size_t n) {
    for (size_t i = 0; i < n; ++i)
        dst[i] = floatToHalf(src[i]);
}
#endif

} // namespace vesk::whisper
