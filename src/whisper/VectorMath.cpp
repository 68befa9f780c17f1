/*
 * Numeric kernels over float arrays: maximum, finiteness, sums of exponentials, scaling, GELU, and
 * dot products and weighted sums over rows of 64 values. The public functions at the end choose a
 * form at run time from flags read once from the processor, and fall back to plain loops when no
 * vector form applies. Array kernels take eight values at a time and finish the remainder one by
 * one, so the length need not be a multiple of eight. Vector and plain forms add in different
 * orders, so their results can differ in the last bits.
 */
#include "whisper/VectorMath.h"

#include "whisper/CpuFeatures.h"
#include "whisper/Float16.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vesk::whisper {

namespace {

constexpr float kNegInf = -std::numeric_limits<float>::infinity();
// The square root of one half; GELU evaluates erf at x divided by the square root of two.
constexpr float kSqrtHalf = 0.70710678118654752f;

#if defined(__x86_64__)
// Compiles only the marked functions for these instructions, so the rest of the code still runs on
// processors without them. A marked function may be called only after its flag was tested;
// otherwise the processor can stop on an illegal instruction.
#define VESK_AVX2 __attribute__((target("avx2,fma")))

// The kernels use fused multiply-add as well, so AVX2 alone is not enough.
const bool kVector = cpuFeatures().avx2 && cpuFeatures().fma;
const bool kHalfVector = kVector && cpuFeatures().f16c;

// exp with the range reduction and polynomial of the Cephes library's expf. Below the smallest
// normal result it gives 0; NaN stays NaN (min and max return their second operand for NaN).
VESK_AVX2 inline __m256 exp8(__m256 x) {
    const __m256 lowest = _mm256_set1_ps(-87.3365447504f); // exp of it is the smallest normal
    // Taken before the clamping below, which would hide which lanes were too small.
    const __m256 underflow = _mm256_cmp_ps(x, lowest, _CMP_LT_OQ);
    // The upper limit keeps n at 127 or less, so the exponent built below is at most 254, the
    // largest of a finite float. Larger inputs give the value at the limit instead of infinity.
    x = _mm256_min_ps(_mm256_set1_ps(88.3762626647f), x);
    x = _mm256_max_ps(lowest, x);
    // Splits exp(x) into 2^n * exp(r), with n the integer nearest to x / ln 2, so r stays within
    // about 0.35 of zero. For x = 1, n is 1 and r is 0.307; exp(r) is 1.359, and doubled it gives
    // 2.718.
    const __m256 n = _mm256_round_ps(_mm256_mul_ps(x, _mm256_set1_ps(1.44269504088896341f)),
                                     _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    // ln 2 is subtracted in two parts, 0.693359375 and a small correction of -0.000212194. The
    // first has few significant bits, so n times it is exact and r keeps its precision.
    __m256 r = _mm256_fnmadd_ps(n, _mm256_set1_ps(0.693359375f), x);
    r = _mm256_fnmadd_ps(n, _mm256_set1_ps(-2.12194440e-4f), r);
    // Horner's scheme from the highest power down; the last step adds 1 + r to r * r times the
    // polynomial so far.
    __m256 p = _mm256_set1_ps(1.9875691500e-4f);
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.3981999507e-3f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(8.3334519073e-3f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(4.1665795894e-2f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.6666665459e-1f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(5.0000001201e-1f));
    p = _mm256_fmadd_ps(p, _mm256_mul_ps(r, r), _mm256_add_ps(r, _mm256_set1_ps(1.0f)));
    // Builds 2^n directly as a float: n plus the bias of 127, moved into the exponent bits. For n
    // = 1 that is 128 << 23, the bits of 2.0.
    const __m256i power =
        _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
    // Clears the lanes marked earlier, so -infinity gives exactly 0 rather than the smallest
    // normal number.
    return _mm256_andnot_ps(underflow, _mm256_mul_ps(p, _mm256_castsi256_ps(power)));
}

// Folds the upper half onto the lower, from eight lanes to four, two and one.
VESK_AVX2 inline float horizontalMax(__m256 v) {
    __m128 m = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
    return _mm_cvtss_f32(m);
}

// Folds like horizontalMax, adding instead of comparing.
VESK_AVX2 inline float horizontalSum(__m256 v) {
    __m128 s = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));
    return _mm_cvtss_f32(s);
}

VESK_AVX2 float maxOfAvx2(const float* x, int64_t n) {
    __m256 m = _mm256_set1_ps(kNegInf);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8)
        m = _mm256_max_ps(m, _mm256_loadu_ps(x + i));
    float best = horizontalMax(m);
    for (; i < n; ++i)
        best = std::max(best, x[i]);
    return best;
}

// Compares for exact equality, so `value` should be an element of the array, as a maximum taken
// from it is. Returns n when nothing matches.
VESK_AVX2 int64_t firstIndexOfAvx2(const float* x, int64_t n, float value) {
    const __m256 v = _mm256_set1_ps(value);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const int equal = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(x + i), v, _CMP_EQ_OQ));
        // Bit k of the mask belongs to element i + k, so the lowest set bit is the first match: a
        // mask of 00100100 gives i + 2.
        if (equal != 0)
            return i + __builtin_ctz(static_cast<unsigned>(equal));
    }
    for (; i < n; ++i) {
        if (x[i] == value)
            return i;
    }
    return n;
}

// x * 0 is NaN exactly for infinities and NaN, and a NaN stays in the sum.
VESK_AVX2 bool allFiniteAvx2(const float* x, int64_t n) {
    const __m256 zero = _mm256_setzero_ps();
    __m256 sum = zero;
    int64_t i = 0;
    for (; i + 8 <= n; i += 8)
        sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(x + i), zero));
    // Only NaN is unordered with itself. Since a NaN survives the additions, one test after the
    // loop covers the blocks before it.
    if (_mm256_movemask_ps(_mm256_cmp_ps(sum, sum, _CMP_UNORD_Q)) != 0)
        return false;
    for (; i < n; ++i) {
        if (!std::isfinite(x[i]))
            return false;
    }
    return true;
}

// Overwrites x with exp(x - shift) and returns the sum. With the largest value as shift the
// results lie between 0 and 1, and scaling by 1 / sum gives a softmax: 2 and 1 become 1 and 0.368,
// sum 1.368, so 0.731 and 0.269.
VESK_AVX2 float expShiftedAvx2(float* x, int64_t n, float shift) {
    const __m256 s = _mm256_set1_ps(shift);
    __m256 sum = _mm256_setzero_ps();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 e = exp8(_mm256_sub_ps(_mm256_loadu_ps(x + i), s));
        _mm256_storeu_ps(x + i, e);
        sum = _mm256_add_ps(sum, e);
    }
    float total = horizontalSum(sum);
    for (; i < n; ++i) {
        x[i] = std::exp(x[i] - shift);
        total += x[i];
    }
    return total;
}

// Leaves x unchanged and adds in double: in a long float sum, terms far smaller than the running
// total would be rounded away.
VESK_AVX2 double sumExpShiftedAvx2(const float* x, int64_t n, float shift) {
    const __m256 s = _mm256_set1_ps(shift);
    __m256d low = _mm256_setzero_pd(), high = _mm256_setzero_pd();
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 e = exp8(_mm256_sub_ps(_mm256_loadu_ps(x + i), s));
        // Eight floats widen to two registers of four doubles, so the lower and upper halves are
        // summed separately and joined after the loop.
        low = _mm256_add_pd(low, _mm256_cvtps_pd(_mm256_castps256_ps128(e)));
        high = _mm256_add_pd(high, _mm256_cvtps_pd(_mm256_extractf128_ps(e, 1)));
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, _mm256_add_pd(low, high));
    double total = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (; i < n; ++i)
        total += std::exp(static_cast<double>(x[i] - shift));
    return total;
}

VESK_AVX2 void scaleByAvx2(float* x, int64_t n, float factor) {
    const __m256 f = _mm256_set1_ps(factor);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(x + i, _mm256_mul_ps(_mm256_loadu_ps(x + i), f));
    for (; i < n; ++i)
        x[i] *= factor;
}

// erf by Abramowitz and Stegun 7.1.26 (absolute error below 1.5e-7): for a = |z|,
// 1 - erf(a) = t (a1 + t (a2 + ...)) exp(-a^2) with t = 1 / (1 + p a). GELU needs 1 + erf(z),
// which for negative z is that small product itself, computed without cancellation.
VESK_AVX2 void geluAvx2(float* x, int64_t n) {
    // Negative zero has only the sign bit set: andnot with it gives the absolute value, xor with
    // it negates.
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 one = _mm256_set1_ps(1.0f);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 v = _mm256_loadu_ps(x + i);
        const __m256 z = _mm256_mul_ps(v, _mm256_set1_ps(kSqrtHalf));
        const __m256 a = _mm256_andnot_ps(sign, z);
        const __m256 t = _mm256_div_ps(one, _mm256_fmadd_ps(_mm256_set1_ps(0.3275911f), a, one));
        // Horner's scheme from a5 down to a1; the remaining factor t is multiplied in with the
        // exponential.
        __m256 p = _mm256_set1_ps(1.061405429f);
        p = _mm256_fmadd_ps(p, t, _mm256_set1_ps(-1.453152027f));
        p = _mm256_fmadd_ps(p, t, _mm256_set1_ps(1.421413741f));
        p = _mm256_fmadd_ps(p, t, _mm256_set1_ps(-0.284496736f));
        p = _mm256_fmadd_ps(p, t, _mm256_set1_ps(0.254829592f));
        const __m256 complement =
            _mm256_mul_ps(_mm256_mul_ps(p, t), exp8(_mm256_xor_ps(sign, _mm256_mul_ps(a, a))));
        const __m256 negative = _mm256_cmp_ps(z, _mm256_setzero_ps(), _CMP_LT_OQ);
        // For z >= 0, 1 + erf(z) is 2 minus the complement; for negative z it is the complement.
        // An input of 1 has a complement of 0.3173, giving 0.5 * 1.6827 = 0.841; an input of -1
        // gives -0.5 * 0.3173 = -0.159.
        const __m256 onePlusErf =
            _mm256_blendv_ps(_mm256_sub_ps(_mm256_set1_ps(2.0f), complement), complement, negative);
        _mm256_storeu_ps(x + i, _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(0.5f), v), onePlusErf));
    }
    // The remainder uses the library's erf, so an element's result can differ by the approximation
    // error depending on whether it falls into a full block.
    for (; i < n; ++i)
        x[i] = 0.5f * x[i] * (1.0f + std::erf(x[i] * kSqrtHalf));
}

// The attention kernels read keys and values stored as floats or as halves (the decoder's
// cross-attention cache); one body serves both through load8.
#define VESK_AVX2_F16C __attribute__((target("avx2,fma,f16c")))

VESK_AVX2_F16C inline __m256 load8(const float* p) {
    return _mm256_loadu_ps(p);
}

// Reads eight halves, 16 bytes, and widens them to floats; neither overload needs aligned memory.
VESK_AVX2_F16C inline __m256 load8(const uint16_t* p) {
    return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Writes out[j] = scale * (q . row j) for `count` rows of 64 values. Rows start `stride` elements
// apart, counted in elements and not bytes.
template <typename Element>
VESK_AVX2_F16C void dots64Avx2(const float* q, const Element* rows, int64_t count, int64_t stride,
                               float scale, float* out) {
    // The loops over the 8 vectors of a row are unrolled: only then does the compiler keep the
    // query and the sums in registers instead of going through memory for each.
    __m256 query[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        query[i] = _mm256_loadu_ps(q + 8 * i);
    int64_t j = 0;
    // Four rows at a time, their sums reduced together.
    for (; j + 4 <= count; j += 4) {
        __m256 sums[4];
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r) {
            const Element* row = rows + (j + r) * stride;
            // Even and odd vectors go into separate sums, giving two independent chains, so a
            // multiply-add need not wait for the one just before it.
            __m256 a = _mm256_mul_ps(query[0], load8(row));
            __m256 b = _mm256_mul_ps(query[1], load8(row + 8));
#pragma GCC unroll 4
            for (int i = 2; i < 8; i += 2) {
                a = _mm256_fmadd_ps(query[i], load8(row + 8 * i), a);
                b = _mm256_fmadd_ps(query[i + 1], load8(row + 8 * i + 8), b);
            }
            sums[r] = _mm256_add_ps(a, b);
        }
        // Two rounds of horizontal adds leave, in each 128-bit half, one partial sum per row in
        // row order. Adding the halves completes the four dot products, ready to be stored at out
        // + j.
        const __m256 pairs =
            _mm256_hadd_ps(_mm256_hadd_ps(sums[0], sums[1]), _mm256_hadd_ps(sums[2], sums[3]));
        const __m128 four =
            _mm_add_ps(_mm256_castps256_ps128(pairs), _mm256_extractf128_ps(pairs, 1));
        _mm_storeu_ps(out + j, _mm_mul_ps(four, _mm_set1_ps(scale)));
    }
    // The last one to three rows, each reduced by itself.
    for (; j < count; ++j) {
        const Element* row = rows + j * stride;
        __m256 a = _mm256_mul_ps(query[0], load8(row));
#pragma GCC unroll 8
        for (int i = 1; i < 8; ++i)
            a = _mm256_fmadd_ps(query[i], load8(row + 8 * i), a);
        out[j] = scale * horizontalSum(a);
    }
}

// Writes the sum of weights[j] * row j over 64 columns. The sums start at zero and are stored once
// at the end, so earlier contents of `out` do not count and a count of 0 writes zeros.
template <typename Element>
VESK_AVX2_F16C void weightedSum64Avx2(const float* weights, const Element* rows, int64_t count,
                                      int64_t stride, float* out) {
    __m256 sum[8];
#pragma GCC unroll 8
    for (__m256& s : sum)
        s = _mm256_setzero_ps();
    for (int64_t j = 0; j < count; ++j) {
        const __m256 w = _mm256_set1_ps(weights[j]);
        const Element* row = rows + j * stride;
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            sum[i] = _mm256_fmadd_ps(w, load8(row + 8 * i), sum[i]);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        _mm256_storeu_ps(out + 8 * i, sum[i]);
}

// With AVX-512 a head's 64 values are four registers instead of eight: the query, four keys'
// sums and their widened halves all stay in the 32 registers, and a key takes half the
// instructions. The zero-masking forms: GCC 12 warns about the undefined vectors that the plain
// forms of these conversions start from.
#define VESK_AVX512_F16C __attribute__((target("avx512f,avx2,fma,f16c")))

VESK_AVX512_F16C inline __m512 load16(const float* p) {
    return _mm512_loadu_ps(p);
}

VESK_AVX512_F16C inline __m512 load16(const uint16_t* p) {
    // The mask 0xffff selects all 16 lanes, so nothing is actually zeroed.
    return _mm512_maskz_cvtph_ps(0xffff, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// Goes through doubles because extracting a 256-bit half as four doubles is part of AVX-512F,
// while the form for eight floats needs a further extension. The casts only reinterpret the bits.
VESK_AVX512_F16C inline __m256 addHalves(__m512 v) {
    const __m512d d = _mm512_castps_pd(v);
    return _mm256_add_ps(_mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xf, d, 0)),
                         _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xf, d, 1)));
}

// The query (four registers) times one row, reduced to eight sums.
struct Query64 {
    __m512 q0, q1, q2, q3;
};

// The eight sums are left unadded so that a caller with four rows can reduce them together.
template <typename Element>
VESK_AVX512_F16C inline __m256 rowSums64(const Query64& q, const Element* row) {
    const __m512 a = _mm512_fmadd_ps(q.q1, load16(row + 16), _mm512_mul_ps(q.q0, load16(row)));
    const __m512 b = _mm512_fmadd_ps(q.q3, load16(row + 48), _mm512_mul_ps(q.q2, load16(row + 32)));
    return addHalves(_mm512_add_ps(a, b));
}

template <typename Element>
VESK_AVX512_F16C void dots64Avx512(const float* q, const Element* rows, int64_t count,
                                   int64_t stride, float scale, float* out) {
    const Query64 query{_mm512_loadu_ps(q), _mm512_loadu_ps(q + 16), _mm512_loadu_ps(q + 32),
                        _mm512_loadu_ps(q + 48)};
    int64_t j = 0;
    // Four rows at a time, their sums reduced together.
    for (; j + 4 <= count; j += 4) {
        const __m256 s0 = rowSums64(query, rows + j * stride);
        const __m256 s1 = rowSums64(query, rows + (j + 1) * stride);
        const __m256 s2 = rowSums64(query, rows + (j + 2) * stride);
        const __m256 s3 = rowSums64(query, rows + (j + 3) * stride);
        const __m256 pairs = _mm256_hadd_ps(_mm256_hadd_ps(s0, s1), _mm256_hadd_ps(s2, s3));
        const __m128 four =
            _mm_add_ps(_mm256_castps256_ps128(pairs), _mm256_extractf128_ps(pairs, 1));
        _mm_storeu_ps(out + j, _mm_mul_ps(four, _mm_set1_ps(scale)));
    }
    for (; j < count; ++j)
        out[j] = scale * horizontalSum(rowSums64(query, rows + j * stride));
}

template <typename Element>
VESK_AVX512_F16C void weightedSum64Avx512(const float* weights, const Element* rows, int64_t count,
                                          int64_t stride, float* out) {
    // Two keys at a time into two sets of sums: eight chains of multiply-adds, as many as the
    // eight of the AVX2 form, so a key does not wait on the one before.
    __m512 a0 = _mm512_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
    __m512 b0 = a0, b1 = a0, b2 = a0, b3 = a0;
    int64_t j = 0;
    for (; j + 2 <= count; j += 2) {
        const __m512 wa = _mm512_set1_ps(weights[j]), wb = _mm512_set1_ps(weights[j + 1]);
        const Element* ra = rows + j * stride;
        // The second row of the pair; the test j + 2 <= count guarantees that it exists.
        const Element* rb = ra + stride;
        a0 = _mm512_fmadd_ps(wa, load16(ra), a0);
        a1 = _mm512_fmadd_ps(wa, load16(ra + 16), a1);
        a2 = _mm512_fmadd_ps(wa, load16(ra + 32), a2);
        a3 = _mm512_fmadd_ps(wa, load16(ra + 48), a3);
        b0 = _mm512_fmadd_ps(wb, load16(rb), b0);
        b1 = _mm512_fmadd_ps(wb, load16(rb + 16), b1);
        b2 = _mm512_fmadd_ps(wb, load16(rb + 32), b2);
        b3 = _mm512_fmadd_ps(wb, load16(rb + 48), b3);
    }
    // With an odd count the last row goes into the first set only.
    if (j < count) {
        const __m512 w = _mm512_set1_ps(weights[j]);
        const Element* r = rows + j * stride;
        a0 = _mm512_fmadd_ps(w, load16(r), a0);
        a1 = _mm512_fmadd_ps(w, load16(r + 16), a1);
        a2 = _mm512_fmadd_ps(w, load16(r + 32), a2);
        a3 = _mm512_fmadd_ps(w, load16(r + 48), a3);
    }
    // Joins the two sets of sums; until here each holds only part of the rows.
    _mm512_storeu_ps(out, _mm512_add_ps(a0, b0));
    _mm512_storeu_ps(out + 16, _mm512_add_ps(a1, b1));
    _mm512_storeu_ps(out + 32, _mm512_add_ps(a2, b2));
    _mm512_storeu_ps(out + 48, _mm512_add_ps(a3, b3));
}

// The AVX-512 forms read halves too, so they need F16C as well.
const bool kWideHalfVector = kHalfVector && cpuFeatures().avx512f;
#else
// The flags exist on other processors too, because hasAvx2FormFor names them outside the
// conditional code; as false they select the plain loops.
const bool kVector = false;
const bool kHalfVector = false;
const bool kWideHalfVector = false;
#endif

// With the overload for halves, lets one plain template serve both element types.
inline float toFloat(float x) {
    return x;
}

inline float toFloat(uint16_t x) {
    return halfToFloat(x);
}

template <typename Element>
void dots64Plain(const float* q, const Element* rows, int64_t count, int64_t stride, float scale,
                 float* out) {
    for (int64_t j = 0; j < count; ++j) {
        const Element* row = rows + j * stride;
        float sum = 0;
        for (int i = 0; i < 64; ++i)
            sum += q[i] * toFloat(row[i]);
        out[j] = scale * sum;
    }
}

template <typename Element>
void weightedSum64Plain(const float* weights, const Element* rows, int64_t count, int64_t stride,
                        float* out) {
    // The loop below adds into `out`, so old contents must be cleared first.
    std::fill(out, out + 64, 0.0f);
    for (int64_t j = 0; j < count; ++j) {
        const Element* row = rows + j * stride;
        for (int i = 0; i < 64; ++i)
            out[i] += weights[j] * toFloat(row[i]);
    }
}

// The fastest form this CPU runs for rows of floats or halves. The AVX2 form of halves needs
// F16C as well; the AVX-512 forms need it for both (they are compiled with it).
template <typename Element> bool hasAvx2FormFor() {
    // Rows of floats need only AVX2 and FMA; rows of halves also need the conversion instructions.
    return std::is_same_v<Element, float> ? kVector : kHalfVector;
}

template <typename Element>
void dots64Fastest(const float* q, const Element* rows, int64_t count, int64_t stride, float scale,
                   float* out) {
#if defined(__x86_64__)
    // The widest form is tested first. With AVX-512 but no F16C this flag is false, so floats take
    // the AVX2 form and halves the plain one.
    if (kWideHalfVector)
        return dots64Avx512(q, rows, count, stride, scale, out);
    if (hasAvx2FormFor<Element>())
        return dots64Avx2(q, rows, count, stride, scale, out);
#endif
    dots64Plain(q, rows, count, stride, scale, out);
}

template <typename Element>
void weightedSum64Fastest(const float* weights, const Element* rows, int64_t count, int64_t stride,
                          float* out) {
#if defined(__x86_64__)
    if (kWideHalfVector)
        return weightedSum64Avx512(weights, rows, count, stride, out);
    if (hasAvx2FormFor<Element>())
        return weightedSum64Avx2(weights, rows, count, stride, out);
#endif
    weightedSum64Plain(weights, rows, count, stride, out);
}

} // namespace

// An empty array gives -infinity, the neutral start of a maximum.
float maxOf(const float* x, int64_t n) {
#if defined(__x86_64__)
    if (kVector)
        return maxOfAvx2(x, n);
#endif
    float best = kNegInf;
    for (int64_t i = 0; i < n; ++i)
        best = std::max(best, x[i]);
    return best;
}

int64_t indexOfMax(const float* x, int64_t n) {
    // The 0 for an empty array is not a valid index, so callers must check for emptiness
    // themselves, as TokenSampler::sample does.
    if (n <= 0)
        return 0;
    // Two passes: find the largest value, then its first position. Ties therefore go to the lowest
    // index, and an array of only -infinity gives 0.
    const float best = maxOf(x, n);
#if defined(__x86_64__)
    if (kVector)
        return firstIndexOfAvx2(x, n, best);
#endif
    return std::find(x, x + n, best) - x;
}

bool allFinite(const float* x, int64_t n) {
#if defined(__x86_64__)
    if (kVector)
        return allFiniteAvx2(x, n);
#endif
    return std::all_of(x, x + n, [](float v) { return std::isfinite(v); });
}

// Changes x in place and returns the sum of the new values; an empty array gives 0.
float expShifted(float* x, int64_t n, float shift) {
#if defined(__x86_64__)
    if (kVector)
        return expShiftedAvx2(x, n, shift);
#endif
    float sum = 0;
    for (int64_t i = 0; i < n; ++i) {
        x[i] = std::exp(x[i] - shift);
        sum += x[i];
    }
    return sum;
}

double sumExpShifted(const float* x, int64_t n, float shift) {
#if defined(__x86_64__)
    if (kVector)
        return sumExpShiftedAvx2(x, n, shift);
#endif
    double sum = 0;
    // The difference is taken in float and only then widened, as in the remainder loop of the
    // vector form.
    for (int64_t i = 0; i < n; ++i)
        sum += std::exp(static_cast<double>(x[i] - shift));
    return sum;
}

void scaleBy(float* x, int64_t n, float factor) {
#if defined(__x86_64__)
    if (kVector)
        return scaleByAvx2(x, n, factor);
#endif
    for (int64_t i = 0; i < n; ++i)
        x[i] *= factor;
}

void geluInPlace(float* x, int64_t n) {
#if defined(__x86_64__)
    if (kVector)
        return geluAvx2(x, n);
#endif
    for (int64_t i = 0; i < n; ++i)
        x[i] = 0.5f * x[i] * (1.0f + std::erf(x[i] * kSqrtHalf));
}

// The templates are local to this source, so these plain overloads are what other code can link
// to. `out` needs room for `count` floats.
void dots64(const float* q, const float* rows, int64_t count, int64_t stride, float scale,
            float* out) {
    dots64Fastest(q, rows, count, stride, scale, out);
}

void dots64(const float* q, const uint16_t* rows, int64_t count, int64_t stride, float scale,
            float* out) {
    dots64Fastest(q, rows, count, stride, scale, out);
}

// Here `out` has 64 floats whatever the count, and `weights` has one per row.
void weightedSum64(const float* weights, const float* rows, int64_t count, int64_t stride,
                   float* out) {
    weightedSum64Fastest(weights, rows, count, stride, out);
}

void weightedSum64(const float* weights, const uint16_t* rows, int64_t count, int64_t stride,
                   float* out) {
    weightedSum64Fastest(weights, rows, count, stride, out);
}

} // namespace vesk::whisper
