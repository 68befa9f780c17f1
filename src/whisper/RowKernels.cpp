/*
 * Computes dot products of stored weight rows with float vectors and converts rows to floats,
 * choosing a kernel by type, row length and CPU flags read once at startup. rowDot takes a vector
 * kernel where one fits, and otherwise converts chunks with rowToFloat and sums them with
 * dotPortable. rowDots makes that choice once for a run of f16 or q8_0 rows where it can, and
 * falls back to rowDot per row. The vector kernels are compiled for instructions the CPU may lack,
 * so they must be reached only behind the matching flag.
 */
#include "whisper/RowKernels.h"

#include "whisper/CpuFeatures.h"
#include "whisper/Dequantize.h"
#include "whisper/Float16.h"

#include <algorithm>
#include <cstring>
#include <limits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vesk::whisper {

namespace {

// Lane k adds only to sums[k], so the compiler can vectorise the inner loop without reordering
// float additions. With n = 19, two rounds take 16 values and the second loop takes the last 3.
float dotPortable(const float* a, const float* b, int64_t n) {
    float sums[8] = {};
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int k = 0; k < 8; ++k)
            sums[k] += a[i + k] * b[i + k];
    }
    float total = 0;
    for (; i < n; ++i)
        total += a[i] * b[i];
    for (float s : sums)
        total += s;
    return total;
}

#if defined(__x86_64__)
// Enables these instructions for one function only, whatever the rest of the build targets. Code
// marked with it may run only when kVector is true.
#define VESK_AVX2 __attribute__((target("avx2,fma,f16c")))

// Folds eight lanes to four, two and one. For 1 to 8: the halves add to 6, 8, 10, 12, then the
// upper pair onto the lower gives 16, 20, and the last step 36.
VESK_AVX2 float horizontalSum(__m256 v) {
    const __m128 low = _mm256_castps256_ps128(v);
    const __m128 high = _mm256_extractf128_ps(v, 1);
    __m128 s = _mm_add_ps(low, high);
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));
    return _mm_cvtss_f32(s);
}

// Two accumulators let consecutive multiply-adds overlap instead of each waiting for the previous
// result. The order of additions differs from dotPortable, so the last bits of the result can
// differ too.
VESK_AVX2 float dotF32Avx2(const float* a, const float* b, int64_t n) {
    __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), s0);
        s1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), s1);
    }
    float total = horizontalSum(_mm256_add_ps(s0, s1));
    for (; i < n; ++i)
        total += a[i] * b[i];
    return total;
}

VESK_AVX2 float dotF16Avx2(const std::byte* row, const float* x, int64_t n) {
    const auto* h = reinterpret_cast<const unsigned char*>(row);
    __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256 w0 =
            _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 2 * i)));
        const __m256 w1 =
            _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 2 * i + 16)));
        s0 = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x + i), s0);
        s1 = _mm256_fmadd_ps(w1, _mm256_loadu_ps(x + i + 8), s1);
    }
    float total = horizontalSum(_mm256_add_ps(s0, s1));
    // Up to 15 values remain. They are copied out with memcpy because the row may start at an odd
    // address.
    for (; i < n; ++i) {
        uint16_t v;
        std::memcpy(&v, h + 2 * i, 2);
        total += halfToFloat(v) * x[i];
    }
    return total;
}

// q8_0 blocks: f16 scale, then 32 signed bytes.
VESK_AVX2 float dotQ8Avx2(const std::byte* row, const float* x, int64_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(row);
    __m256 total = _mm256_setzero_ps();
    // A block is 2 + 32 = 34 bytes. Only whole blocks are read: a remainder of n / 32 would be
    // dropped silently, so callers test n % 32 first.
    for (int64_t block = 0; block < n / 32; ++block, p += 34, x += 32) {
        uint16_t d;
        std::memcpy(&d, p, 2);
        const __m256 scale = _mm256_set1_ps(_mm_cvtss_f32(_mm_cvtph_ps(_mm_cvtsi32_si128(d))));
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
        // The widening to 32 bits reads just the low eight bytes of its argument, so each 16-byte
        // half is used twice, the second time shifted down by eight bytes.
        const __m128i lo = _mm256_castsi256_si128(q), hi = _mm256_extracti128_si256(q, 1);
        const __m256 q0 = _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(lo));
        const __m256 q1 = _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(_mm_srli_si128(lo, 8)));
        const __m256 q2 = _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(hi));
        const __m256 q3 = _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(_mm_srli_si128(hi, 8)));
        __m256 s = _mm256_mul_ps(q0, _mm256_loadu_ps(x));
        s = _mm256_fmadd_ps(q1, _mm256_loadu_ps(x + 8), s);
        s = _mm256_fmadd_ps(q2, _mm256_loadu_ps(x + 16), s);
        s = _mm256_fmadd_ps(q3, _mm256_loadu_ps(x + 24), s);
        // The scale is common to the block, so it multiplies the sum of the products once instead
        // of each of the 32 weights.
        total = _mm256_fmadd_ps(scale, s, total);
    }
    return horizontalSum(total);
}

#define VESK_AVX512 __attribute__((target("avx512f,avx2,fma,f16c")))

// The zero-masking forms throughout: GCC 12 warns about the undefined vectors that the plain
// forms of these conversions start from.
VESK_AVX512 inline float horizontalSum512(__m512 v) {
    // Viewed as doubles because extracting a 256-bit half as floats needs AVX-512 DQ, which the
    // target list does not include; the double form needs only AVX-512 F. The bits are unchanged.
    const __m512d halves = _mm512_castps_pd(v);
    const __m256 low = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xf, halves, 0));
    const __m256 high = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xf, halves, 1));
    return horizontalSum(_mm256_add_ps(low, high));
}

// 16 values at a time: the same instruction count reads twice the weights, which a decoder step
// needs, since it reads every weight once for a single multiply-add.
VESK_AVX512 float dotF16Avx512(const std::byte* row, const float* x, int64_t n) {
    const auto* h = reinterpret_cast<const unsigned char*>(row);
    __m512 s0 = _mm512_setzero_ps(), s1 = _mm512_setzero_ps();
    int64_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512 w0 = _mm512_maskz_cvtph_ps(
            0xffff, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + 2 * i)));
        const __m512 w1 = _mm512_maskz_cvtph_ps(
            0xffff, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + 2 * i + 32)));
        s0 = _mm512_fmadd_ps(w0, _mm512_loadu_ps(x + i), s0);
        s1 = _mm512_fmadd_ps(w1, _mm512_loadu_ps(x + i + 16), s1);
    }
    float total = horizontalSum512(_mm512_add_ps(s0, s1));
    // Up to 31 values remain here, against 15 in the AVX2 kernel, and go one at a time.
    for (; i < n; ++i) {
        uint16_t v;
        std::memcpy(&v, h + 2 * i, 2);
        total += halfToFloat(v) * x[i];
    }
    return total;
}

VESK_AVX512 float dotQ8Avx512(const std::byte* row, const float* x, int64_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(row);
    __m512 total = _mm512_setzero_ps();
    for (int64_t block = 0; block < n / 32; ++block, p += 34, x += 32) {
        uint16_t d;
        std::memcpy(&d, p, 2);
        const __m512 scale = _mm512_set1_ps(_mm_cvtss_f32(_mm_cvtph_ps(_mm_cvtsi32_si128(d))));
        // Sixteen bytes fill one 512-bit register once widened, so two loads, at offsets 2 and 18
        // past the scale, cover the block without shifts. As in dotQ8Avx2, n must be a multiple of
        // 32.
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 18));
        const __m512 q0 = _mm512_maskz_cvtepi32_ps(0xffff, _mm512_maskz_cvtepi8_epi32(0xffff, lo));
        const __m512 q1 = _mm512_maskz_cvtepi32_ps(0xffff, _mm512_maskz_cvtepi8_epi32(0xffff, hi));
        const __m512 s =
            _mm512_fmadd_ps(q1, _mm512_loadu_ps(x + 16), _mm512_mul_ps(q0, _mm512_loadu_ps(x)));
        total = _mm512_fmadd_ps(scale, s, total);
    }
    return horizontalSum512(total);
}

#define VESK_AVX512BW __attribute__((target("avx512f,avx512bw,avx2,fma,f16c")))

// x rounded to 16-bit integers for the q8_0 rows below, a scale per block of 32 values: the
// block's largest magnitude maps to 32767, so no value moves by more than 1/65534 of it (the
// weights themselves keep 8 bits).
constexpr int64_t kMaxWordInput = 8192;
// Holds 16 KiB of words and 1 KiB of scales. The 64-byte alignment is required: toWords stores and
// dotQ8WordsAvx512 loads with aligned instructions, which fault on other addresses.
struct WordInput {
    alignas(64) int16_t values[kMaxWordInput];
    float scales[kMaxWordInput / 32];
};

// Needs n to be a multiple of 32 and at most kMaxWordInput; neither is checked here. Example: in a
// block whose largest magnitude is 2, the factor is 16383.5, so 1.0 becomes 16384 (ties go to
// even) and the stored scale 2 / 32767 brings it back as about 1.00003.
VESK_AVX512BW void toWords(const float* x, int64_t n, WordInput& words) {
    for (int64_t block = 0; block < n / 32; ++block) {
        const __m512 a = _mm512_loadu_ps(x + 32 * block);
        const __m512 b = _mm512_loadu_ps(x + 32 * block + 16);
        // The largest magnitude is found by halving: 32 values to 16 here, then 8, 4, 2 and 1
        // below.
        const __m512d magnitudes =
            _mm512_castps_pd(_mm512_maskz_max_ps(0xffff, _mm512_abs_ps(a), _mm512_abs_ps(b)));
        const __m256 halves =
            _mm256_max_ps(_mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xf, magnitudes, 0)),
                          _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xf, magnitudes, 1)));
        __m128 m = _mm_max_ps(_mm256_castps256_ps128(halves), _mm256_extractf128_ps(halves, 1));
        m = _mm_max_ps(m, _mm_movehl_ps(m, m));
        const float largest = _mm_cvtss_f32(_mm_max_ss(m, _mm_shuffle_ps(m, m, 1)));
        // The maximum passes over NaN, and an infinity cannot be scaled: a block holding either
        // gets a NaN scale, so that the products come out NaN as a float product would, and the
        // decoder's check of the logits sees it.
        const __m512 zero = _mm512_setzero_ps();
        // Zero times a finite value is zero, but zero times NaN or an infinity is NaN, and NaN
        // survives the addition. One unordered comparison therefore covers all 32 values.
        const bool finite =
            _mm512_cmp_ps_mask(_mm512_add_ps(_mm512_mul_ps(a, zero), _mm512_mul_ps(b, zero)), zero,
                               _CMP_UNORD_Q) == 0;
        // An all-zero block takes factor 0 rather than dividing by zero, and its scale is 0 as
        // well, so it adds nothing. In a block that is not finite the words do not matter, since
        // the NaN scale decides the product.
        const float toWord = finite && largest > 0 ? 32767.0f / largest : 0.0f;
        words.scales[block] = finite ? largest / 32767.0f : std::numeric_limits<float>::quiet_NaN();
        const __m512 factor = _mm512_set1_ps(toWord);
        // Round to nearest; the largest value lands on 32767 exactly, so nothing saturates.
        const __m512i low = _mm512_maskz_cvtps_epi32(0xffff, _mm512_mul_ps(a, factor));
        const __m512i high = _mm512_maskz_cvtps_epi32(0xffff, _mm512_mul_ps(b, factor));
        _mm256_store_si256(reinterpret_cast<__m256i*>(words.values + 32 * block),
                           _mm512_maskz_cvtsepi32_epi16(0xffff, low));
        _mm256_store_si256(reinterpret_cast<__m256i*>(words.values + 32 * block + 16),
                           _mm512_maskz_cvtsepi32_epi16(0xffff, high));
    }
}

// A q8_0 row against words: each block's 32 products are one integer multiply-add of
// weights widened to 16 bits, instead of widening every weight to a float.
VESK_AVX512BW float dotQ8WordsAvx512(const std::byte* row, const WordInput& words, int64_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(row);
    __m512 total = _mm512_setzero_ps();
    for (int64_t block = 0; block < n / 32; ++block, p += 34) {
        uint16_t d;
        std::memcpy(&d, p, 2);
        // The weights' scale and the input's scale are merged into one factor, applied once to the
        // block's integer sums.
        const float scale = _mm_cvtss_f32(_mm_cvtph_ps(_mm_cvtsi32_si128(d))) * words.scales[block];
        const __m512i w = _mm512_maskz_cvtepi8_epi16(
            0xffffffff, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2)));
        // Each 32-bit lane receives the sum of two neighbouring products. Its magnitude is at most
        // 2 * 128 * 32767 = 8388352, which fits the lane and stays below 2^24, so the conversion
        // to float is exact.
        const __m512i products = _mm512_maskz_madd_epi16(
            0xffff, w,
            _mm512_load_si512(reinterpret_cast<const __m512i*>(words.values + 32 * block)));
        total = _mm512_fmadd_ps(_mm512_maskz_cvtepi32_ps(0xffff, products), _mm512_set1_ps(scale),
                                total);
    }
    return horizontalSum512(total);
}

VESK_AVX512BW void dotsQ8WordsAvx512(const std::byte* rows, uint64_t rowBytes, int64_t count,
                                     const float* x, int64_t n, float* out) {
    // One buffer per thread, refilled by each call, so threads working at the same time do not
    // overwrite each other's words. x is converted once and then serves all the rows.
    thread_local WordInput words;
    toWords(x, n, words);
    for (int64_t r = 0; r < count; ++r)
        out[r] = dotQ8WordsAvx512(rows + static_cast<uint64_t>(r) * rowBytes, words, n);
}

// One kernel over consecutive rows: the loop is compiled with the kernel inlined, so a row costs
// no call and no choice of kernel (a fifth of the time of a decoder step's short rows).
#define VESK_EACH_ROW(name, attributes, kernel)                                                    \
    attributes void name(const std::byte* rows, uint64_t rowBytes, int64_t count, const float* x,  \
                         int64_t n, float* out) {                                                  \
        for (int64_t r = 0; r < count; ++r)                                                        \
            out[r] = kernel(rows + static_cast<uint64_t>(r) * rowBytes, x, n);                     \
    }
// The wrappers share one signature, so rowDots can pick between two of them in a conditional
// expression and call the result.
VESK_EACH_ROW(dotsF16Avx2, VESK_AVX2, dotF16Avx2)
VESK_EACH_ROW(dotsQ8Avx2, VESK_AVX2, dotQ8Avx2)
VESK_EACH_ROW(dotsF16Avx512, VESK_AVX512, dotF16Avx512)
VESK_EACH_ROW(dotsQ8Avx512, VESK_AVX512, dotQ8Avx512)
#undef VESK_EACH_ROW

// clang's __builtin_cpu_supports does not know "f16c"; cpuid does.
const bool kVector = cpuFeatures().avx2 && cpuFeatures().fma && cpuFeatures().f16c;
// Each flag includes the one above it, which is why the AVX-512 kernels may call the AVX2 helper.
// The order of the definitions matters, since they are initialised from top to bottom. A call from
// another file's static initialiser may still see false and take the portable path.
const bool kWideVector = kVector && cpuFeatures().avx512f;
const bool kWideWords = kWideVector && cpuFeatures().avx512bw;
#else
const bool kWideWords = false;
const bool kVector = false;
const bool kWideVector = false;
#endif

} // namespace

bool hasVectorKernels() {
    return kVector;
}

float dot(const float* a, const float* b, int64_t n) {
#if defined(__x86_64__)
    if (kVector)
        return dotF32Avx2(a, b, n);
#endif
    return dotPortable(a, b, n);
}

void rowToFloat(TensorType type, const std::byte* row, float* dst, int64_t n) {
    switch (type) {
    case TensorType::F32:
        // Copied as bytes, so an f32 row may start at any address.
        std::memcpy(dst, row, static_cast<std::size_t>(n) * sizeof(float));
        return;
    case TensorType::F16: {
        // Rows are only byte-aligned in the file: an odd address goes through an aligned copy.
        if (reinterpret_cast<std::uintptr_t>(row) % alignof(uint16_t) == 0) {
            halfToFloatRow(reinterpret_cast<const uint16_t*>(row), dst,
                           static_cast<std::size_t>(n));
            return;
        }
        // A fixed stack buffer avoids an allocation whatever the row length: n = 1200 goes as 512,
        // 512 and 176 values.
        constexpr int64_t kChunk = 512;
        uint16_t aligned[kChunk];
        for (int64_t i = 0; i < n; i += kChunk) {
            const int64_t m = std::min(kChunk, n - i);
            std::memcpy(aligned, row + 2 * i, static_cast<std::size_t>(m) * 2);
            halfToFloatRow(aligned, dst + i, static_cast<std::size_t>(m));
        }
        return;
    }
    default:
        dequantizeRow(type, row, dst, n);
        return;
    }
}

float rowDot(TensorType type, const std::byte* row, const float* x, int64_t n) {
#if defined(__x86_64__)
    if (kVector) {
        switch (type) {
        case TensorType::F32: {
            // The kernel takes a float pointer and reads its tail through it, so a misaligned row
            // goes to the portable path, where rowToFloat copies it. The f16 and q8_0 kernels read
            // bytes and need no such test.
            if (reinterpret_cast<std::uintptr_t>(row) % alignof(float) == 0)
                return dotF32Avx2(reinterpret_cast<const float*>(row), x, n);
            break;
        }
        case TensorType::F16:
            return kWideVector ? dotF16Avx512(row, x, n) : dotF16Avx2(row, x, n);
        case TensorType::Q8_0:
            // The q8_0 kernels handle whole blocks only; other lengths leave the switch for the
            // portable path.
            if (n % 32 == 0)
                return kWideVector ? dotQ8Avx512(row, x, n) : dotQ8Avx2(row, x, n);
            break;
        default:
            break;
        }
    }
#endif
    // Portable: convert a block at a time into a small buffer.
    constexpr int64_t kChunk = 256;
    float buffer[kChunk];
    float total = 0;
    const int64_t perBlock = blockValues(type);
    const int64_t bytesPerBlock = blockBytes(type);
    for (int64_t i = 0; i < n; i += kChunk) {
        const int64_t m = std::min(kChunk, n - i);
        // i counts values and the offset counts bytes: with blocks of 32 values in 34 bytes, i =
        // 256 gives 8 * 34 = 272. The chunk length must stay a multiple of the block length, or a
        // chunk would start inside a block.
        rowToFloat(type, row + (i / perBlock) * bytesPerBlock, buffer, m);
        total += dotPortable(buffer, x + i, m);
    }
    return total;
}

void rowDots(TensorType type, const std::byte* rows, uint64_t rowBytes, int64_t count,
             const float* x, int64_t n, float* out) {
#if defined(__x86_64__)
    if (kVector && type == TensorType::F16)
        return (kWideVector ? dotsF16Avx512 : dotsF16Avx2)(rows, rowBytes, count, x, n, out);
    // Tested before the float kernels below, which would accept these rows too. Rows longer than
    // the word buffer fall through to them. Because x is rounded here, results can differ slightly
    // from rowDot on the same row.
    if (kWideWords && type == TensorType::Q8_0 && n % 32 == 0 && n <= kMaxWordInput)
        return dotsQ8WordsAvx512(rows, rowBytes, count, x, n, out);
    if (kVector && type == TensorType::Q8_0 && n % 32 == 0)
        return (kWideVector ? dotsQ8Avx512 : dotsQ8Avx2)(rows, rowBytes, count, x, n, out);
#endif
    // The remaining cases, f32 among them, choose their kernel again for each row. A count of zero
    // writes nothing.
    for (int64_t r = 0; r < count; ++r)
        out[r] = rowDot(type, rows + static_cast<uint64_t>(r) * rowBytes, x, n);
}

} // namespace vesk::whisper
