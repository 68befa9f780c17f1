/*
 * Expands stored tensor rows to floats, either plain F32 and F16 or blocks of 32 quantized values
 * that carry their own scale. dequantizeRow sends quantized types to the AVX2 path when the CPU
 * has it and everything else to the portable one. Both paths walk the blocks with the same stride
 * and do the same arithmetic in the same order, so a change to the layout or rounding of one must
 * be made in the other.
 */
#include "whisper/Dequantize.h"

#include "whisper/CpuFeatures.h"
#include "whisper/Float16.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vesk::whisper {

namespace {

constexpr int kBlock = 32;

// Built byte by byte, so neither alignment nor the host's byte order matters: bytes 00 3c give
// 0x3c00, which is 1.0.
inline float readHalf(const uint8_t* p) {
    return halfToFloat(uint16_t(p[0] | (p[1] << 8)));
}

inline uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Nibble j of a block is value j (low half of byte j) or value j + 16 (high half).
inline void nibbles(const uint8_t* qs, uint8_t* q) {
    for (int j = 0; j < kBlock / 2; ++j) {
        // For example, byte 0 holding 0xa3 gives value 0 = 3 and value 16 = 10.
        q[j] = qs[j] & 0x0f;
        q[j + kBlock / 2] = qs[j] >> 4;
    }
}

// Adds the fifth bit of value j from bit j of qh.
inline void fifthBits(uint32_t qh, uint8_t* q) {
    // The nibbles must already be in q, since the bit is ORed on top as 16: nibble 3 becomes 19
    // when its bit is set and stays 3 otherwise.
    for (int j = 0; j < kBlock; ++j)
        q[j] |= uint8_t(((qh >> j) & 1u) << 4);
}

} // namespace

void dequantizeRowPortable(TensorType type, const void* source, float* dst, int64_t n) {
    const auto* src = static_cast<const uint8_t*>(source);
    switch (type) {
    case TensorType::F32:
        std::memcpy(dst, src, size_t(n) * sizeof(float));
        return;
    case TensorType::F16: {
        // The row may start at any byte in the file; copy through an aligned buffer.
        uint16_t buffer[256];
        for (int64_t i = 0; i < n; i += 256) {
            // The last chunk may be short: 600 values go as 256, 256 and 88.
            const size_t count = size_t(n - i < 256 ? n - i : 256);
            std::memcpy(buffer, src + 2 * i, count * 2);
            halfToFloatRow(buffer, dst + i, count);
        }
        return;
    }
    default:
        break;
    }

    // Only whole blocks are converted; if n were not a multiple of 32, the remaining values of dst
    // would stay unwritten.
    const int64_t blocks = n / kBlock;
    const int64_t stride = blockBytes(type);
    uint8_t q[kBlock];
    for (int64_t b = 0; b < blocks; ++b, src += stride, dst += kBlock) {
        switch (type) {
        case TensorType::Q4_0: {
            const float d = readHalf(src);
            nibbles(src + 2, q);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(int(q[j]) - 8) * d;
            break;
        }
        case TensorType::Q4_1: {
            // Here q stays unsigned and m is the block's lowest value when d is positive: q = 15,
            // d = 0.5 and m = -4 give 3.5.
            const float d = readHalf(src);
            const float m = readHalf(src + 2);
            nibbles(src + 4, q);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(q[j]) * d + m;
            break;
        }
        case TensorType::Q5_0: {
            const float d = readHalf(src);
            nibbles(src + 6, q);
            fifthBits(readU32(src + 2), q);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(int(q[j]) - 16) * d;
            break;
        }
        case TensorType::Q5_1: {
            const float d = readHalf(src);
            const float m = readHalf(src + 2);
            nibbles(src + 8, q);
            fifthBits(readU32(src + 4), q);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(q[j]) * d + m;
            break;
        }
        case TensorType::Q8_0: {
            const float d = readHalf(src);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(int8_t(src[2 + j])) * d;
            break;
        }
        default:
            return;
        }
    }
}

#if defined(__x86_64__)
namespace {

// Compiles single functions for AVX2 while the rest of the file stays at the baseline, so they may
// run only after the CPU check in dequantizeRow.
#define VESK_AVX2 __attribute__((target("avx2")))

// Eight bytes as eight floats, unsigned or signed.
VESK_AVX2 inline __m256 unsignedBytes(__m128i bytes) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
}

VESK_AVX2 inline __m256 signedBytes(__m128i bytes) {
    return _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(bytes));
}

// Quants of one block as 32 bytes: values 0..15 in `low`, 16..31 in `high`.
struct Quants {
    __m128i low;
    __m128i high;
};

VESK_AVX2 inline Quants nibbleQuants(const uint8_t* qs) {
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(qs));
    const __m128i mask = _mm_set1_epi8(0x0f);
    // There is no shift for single bytes, so 16-bit lanes are shifted and the mask removes the
    // bits that cross over from the neighbouring byte: lane 0xa35c becomes 0x0a35, then 0x0a05.
    return {_mm_and_si128(packed, mask), _mm_and_si128(_mm_srli_epi16(packed, 4), mask)};
}

// 16 bits of qh as 16 bytes holding 0x10 where the bit is set.
VESK_AVX2 inline __m128i fifthBitBytes(uint32_t bits16) {
    // Copies the low byte of the bits into bytes 0..7 and the next one into bytes 8..15, so each
    // output byte can test its own bit.
    const __m128i spread = _mm_shuffle_epi8(
        _mm_set1_epi32(int(bits16)), _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    const __m128i select =
        _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    // The compare yields 0xff for a set bit whatever its place, which the next line cuts down to
    // 0x10.
    const __m128i set = _mm_cmpeq_epi8(_mm_and_si128(spread, select), select);
    return _mm_and_si128(set, _mm_set1_epi8(0x10));
}

VESK_AVX2 inline Quants withFifthBits(Quants q, uint32_t qh) {
    return {_mm_or_si128(q.low, fifthBitBytes(qh & 0xffff)),
            _mm_or_si128(q.high, fifthBitBytes(qh >> 16))};
}

// dst[j] = (q[j] - offset) * d + m, with the multiply and add rounded separately like the
// portable form.
VESK_AVX2 inline void storeBlock(Quants q, float offset, float d, float m, bool addMin,
                                 float* dst) {
    const __m256 vd = _mm256_set1_ps(d), vm = _mm256_set1_ps(m), vo = _mm256_set1_ps(offset);
    // unsignedBytes converts only the low eight bytes of a register, so the upper eight are
    // shifted down first.
    const __m128i parts[4] = {q.low, _mm_srli_si128(q.low, 8), q.high, _mm_srli_si128(q.high, 8)};
    for (int k = 0; k < 4; ++k) {
        // Subtracting as floats matches the integer subtraction of the portable form, because such
        // small whole numbers are exact in a float.
        __m256 v = _mm256_mul_ps(_mm256_sub_ps(unsignedBytes(parts[k]), vo), vd);
        // Adding a zero m instead of skipping the step would change bits: q = 8 in q4_0 with a
        // negative d gives -0.0, and adding 0.0 turns that into +0.0.
        if (addMin)
            v = _mm256_add_ps(v, vm);
        _mm256_storeu_ps(dst + 8 * k, v);
    }
}

VESK_AVX2 void dequantizeAvx2(TensorType type, const uint8_t* src, float* dst, int64_t n) {
    const int64_t blocks = n / kBlock;
    const int64_t stride = blockBytes(type);
    for (int64_t b = 0; b < blocks; ++b, src += stride, dst += kBlock) {
        switch (type) {
        case TensorType::Q4_0:
            storeBlock(nibbleQuants(src + 2), 8.0f, readHalf(src), 0.0f, false, dst);
            break;
        case TensorType::Q4_1:
            storeBlock(nibbleQuants(src + 4), 0.0f, readHalf(src), readHalf(src + 2), true, dst);
            break;
        case TensorType::Q5_0:
            storeBlock(withFifthBits(nibbleQuants(src + 6), readU32(src + 2)), 16.0f, readHalf(src),
                       0.0f, false, dst);
            break;
        case TensorType::Q5_1:
            storeBlock(withFifthBits(nibbleQuants(src + 8), readU32(src + 4)), 0.0f, readHalf(src),
                       readHalf(src + 2), true, dst);
            break;
        case TensorType::Q8_0: {
            const __m256 d = _mm256_set1_ps(readHalf(src));
            // The quants follow the 2-byte scale and are already signed, so they are widened with
            // their sign and need no offset, eight at a time.
            const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2));
            const __m128i low = _mm256_castsi256_si128(q), high = _mm256_extracti128_si256(q, 1);
            _mm256_storeu_ps(dst, _mm256_mul_ps(signedBytes(low), d));
            _mm256_storeu_ps(dst + 8, _mm256_mul_ps(signedBytes(_mm_srli_si128(low, 8)), d));
            _mm256_storeu_ps(dst + 16, _mm256_mul_ps(signedBytes(high), d));
            _mm256_storeu_ps(dst + 24, _mm256_mul_ps(signedBytes(_mm_srli_si128(high, 8)), d));
            break;
        }
        default:
            return;
        }
    }
}

// Read once at start-up. A call made before this is initialised sees false and takes the portable
// path, with the same result.
const bool kAvx2 = cpuFeatures().avx2;

} // namespace
#endif

void dequantizeRow(TensorType type, const void* src, float* dst, int64_t n) {
#if defined(__x86_64__)
    // F32 and F16 rows have no case in dequantizeAvx2 and must take the portable path.
    if (kAvx2 && isQuantized(type))
        return dequantizeAvx2(type, static_cast<const uint8_t*>(src), dst, n);
#endif
    dequantizeRowPortable(type, src, dst, n);
}

} // namespace vesk::whisper
