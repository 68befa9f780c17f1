/*
 * Computes multi-head attention: scaled dot products of queries with keys, a softmax, then sums of
 * the values under those weights. From kBatchPositions queries up it uses matrix products over
 * blocks of queries; below that, attendOne handles one query of one head at a time. selfAttention
 * writes its keys and values into the cache at `first` and reads all positions before them, so
 * earlier positions must have been cached by then. crossAttention reads half-float keys and values
 * prepared beforehand. Threads split the work by head, and by query or block, and write separate
 * parts of `out`.
 */
#include "whisper/Attention.h"

#include "whisper/Float16.h"
#include "whisper/Layers.h"
#include "whisper/RowKernels.h"
#include "whisper/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace vesk::whisper {

namespace {

// The number of heads is d / kHead, so d must be a multiple of 64: 512 gives 8 heads, while a
// remainder would be left out of the result.
constexpr int64_t kHead = 64;
// Queries whose attention scores one thread computes at a time: a block of scores stays in the
// cache between the two products instead of a whole head's square going through memory, and
// is tall enough that packing a head's keys and values for each block costs little.
constexpr int64_t kQueryBlock = 256;

// 1 / sqrt(64) = 0.125, the usual scaling that keeps sums of 64 products from pushing the softmax
// to extremes.
float scaleOfScores() {
    return 1.0f / std::sqrt(static_cast<float>(kHead));
}

// Head h's rows as floats for a matrix product: float rows are used where they are; half rows
// are widened into `buffer` (keys x 64) first.
const float* headAsFloats(HeadRows rows, int64_t h, int64_t, float*, int64_t& stride) {
    // The count and the buffer go unused; the parameters match the half-float overload so that
    // attendRows can call either.
    stride = rows.positionStride;
    return rows.data + h * rows.headStride;
}

const float* headAsFloats(HalfHeadRows rows, int64_t h, int64_t keys, float* buffer,
                          int64_t& stride) {
    const uint16_t* head = rows.data + h * rows.headStride;
    for (int64_t j = 0; j < keys; ++j)
        halfToFloatRow(head + j * rows.positionStride, buffer + j * kHead, kHead);
    // The widened copy is packed, so its stride is 64 whatever the source's was.
    stride = kHead;
    return buffer;
}

// One query of one head over `visible` keys, read straight through the keys and values: for
// decoder steps, where a matrix product would first copy them into its own layout.
template <typename Rows>
void attendOne(const float* q, Rows k, Rows v, int64_t h, int64_t visible, float* scores,
               float* out) {
    // `scores` needs room for `visible` floats and is reused in place: first the scaled dot
    // products, then the weights.
    dots64(q, k.data + h * k.headStride, visible, k.positionStride, scaleOfScores(), scores);
    softmaxRow(scores, visible);
    weightedSum64(scores, v.data + h * v.headStride, visible, v.positionStride, out);
}

template <typename Rows>
void attendRows(const float* q, int64_t queries, Rows k, Rows v, int64_t keys, int64_t d,
                bool causal, float* out, ThreadPool& pool) {
    const int64_t heads = d / kHead;
    if (queries < kBatchPositions) {
        pool.parallelParts(heads * queries, [&](int part, int64_t first, int64_t last) {
            float* scores = pool.scratch(part, static_cast<std::size_t>(keys));
            for (int64_t item = first; item < last; ++item) {
                // Items are numbered head by head: with 3 queries, item 7 is head 2, query 1.
                const int64_t h = item / queries, i = item % queries;
                // Query i sits at position keys - queries + i and sees up to itself.
                const int64_t visible = causal ? keys - queries + i + 1 : keys;
                attendOne(q + i * d + h * kHead, k, v, h, visible, scores, out + i * d + h * kHead);
            }
        });
        return;
    }
    // Rounded up: 600 queries make 3 blocks of 256, 256 and 88 rows.
    const int64_t blocks = (queries + kQueryBlock - 1) / kQueryBlock;
    const std::size_t scoreFloats = static_cast<std::size_t>(std::min(queries, kQueryBlock) * keys);
    // Half keys and values are widened a head at a time next to the scores.
    const std::size_t headFloats =
        std::is_same_v<Rows, HalfHeadRows> ? static_cast<std::size_t>(keys * kHead) : 0;
    pool.parallelParts(heads * blocks, [&](int part, int64_t first, int64_t last) {
        // The scratch holds the scores, then the widened keys, then the widened values. For float
        // rows headFloats is 0 and the last two areas are empty, as headAsFloats does not write to
        // them.
        float* scores = pool.scratch(part, scoreFloats + 2 * headFloats);
        for (int64_t item = first; item < last; ++item) {
            const int64_t h = item / blocks;
            const int64_t q0 = (item % blocks) * kQueryBlock;
            const int64_t rows = std::min(kQueryBlock, queries - q0);
            int64_t kStride = 0, vStride = 0;
            const float* kHeadRows = headAsFloats(k, h, keys, scores + scoreFloats, kStride);
            const float* vHeadRows =
                headAsFloats(v, h, keys, scores + scoreFloats + headFloats, vStride);
            // The keys are taken transposed: rows x 64 times 64 x keys gives one score per query
            // and key. The 0.0f makes the product overwrite whatever the scratch held before.
            sgemm(true, rows, keys, kHead, scaleOfScores(), q + q0 * d + h * kHead, d, kHeadRows,
                  kStride, 0.0f, scores, keys);
            for (int64_t i = 0; i < rows; ++i) {
                float* row = scores + i * keys;
                if (causal) {
                    // Keys after the query's own position get minus infinity, which the softmax
                    // turns into weight 0. With 300 keys and 300 queries, row 0 of the second
                    // block (q0 = 256) is masked from key 257 on.
                    for (int64_t j = keys - queries + q0 + i + 1; j < keys; ++j)
                        row[j] = -std::numeric_limits<float>::infinity();
                }
                softmaxRow(row, keys);
            }
            // The output stride d steps over the other heads' columns, so each item fills only its
            // own 64 floats per query.
            sgemm(false, rows, kHead, keys, 1.0f, scores, keys, vHeadRows, vStride, 0.0f,
                  out + q0 * d + h * kHead, d);
        }
    });
}

// Head h's 64 rows of `w` times each position's input, plus the bias: out + p * stride.
void projectHead(const Weight& w, const std::vector<float>& bias, int64_t h, const float* x,
                 int64_t positions, int64_t d, float* out, int64_t stride) {
    for (int64_t p = 0; p < positions; ++p) {
        float* y = out + p * stride;
        // Only the 64 weight rows of head h are used, so a thread can project its own heads
        // without a buffer for the full width.
        rowDots(w.type, w.row(h * kHead), w.rowBytes, kHead, x + p * d, d, y);
        // An empty bias means there is none, as for the key projection; otherwise head 2 starts at
        // entry 128.
        if (!bias.empty()) {
            for (int64_t j = 0; j < kHead; ++j)
                y[j] += bias[static_cast<std::size_t>(h * kHead + j)];
        }
    }
}

} // namespace

void attend(const float* q, int64_t queries, HeadRows k, HeadRows v, int64_t keys, int64_t d,
            bool causal, float* out, ThreadPool& pool) {
    attendRows(q, queries, k, v, keys, d, causal, out, pool);
}

void attend(const float* q, int64_t queries, HalfHeadRows k, HalfHeadRows v, int64_t keys,
            int64_t d, bool causal, float* out, ThreadPool& pool) {
    attendRows(q, queries, k, v, keys, d, causal, out, pool);
}

void selfAttention(const Attention& weights, const float* x, int64_t positions, int64_t d,
                   int64_t first, KeyValueCache cache, float* work, float* out, ThreadPool& pool) {
    const HeadRows keys = HeadRows::headMajor(cache.keys, cache.capacity);
    const HeadRows values = HeadRows::headMajor(cache.values, cache.capacity);
    // This must not exceed cache.capacity: a head has room for that many rows, and further ones
    // would land in the next head's.
    const int64_t visible = first + positions;
    if (positions >= kBatchPositions) {
        // `work` holds queries, keys and values in turn, so it needs 3 * positions * d floats
        // here; the short path below uses thread scratch instead.
        float* q = work;
        float* k = q + positions * d;
        float* v = k + positions * d;
        linear(weights.query, weights.queryBias, x, positions, q, pool);
        linear(weights.key, {}, x, positions, k, pool);
        linear(weights.value, weights.valueBias, x, positions, v, pool);
        // Both copies must be done before attend, which reads the new rows together with the older
        // ones from the cache.
        toHeadMajor(k, positions, d, cache.capacity, first, cache.keys);
        toHeadMajor(v, positions, d, cache.capacity, first, cache.values);
        attend(q, positions, keys, values, visible, d, true, out, pool);
        return;
    }
    pool.parallelParts(d / kHead, [&](int part, int64_t firstHead, int64_t lastHead) {
        float* q = pool.scratch(part, static_cast<std::size_t>(positions * kHead + visible));
        float* scores = q + positions * kHead;
        for (int64_t h = firstHead; h < lastHead; ++h) {
            // New keys and values go straight to their place in the cache, without toHeadMajor. A
            // head touches only its own rows, so heads can run in parallel.
            const int64_t cached = h * keys.headStride + first * kHead;
            projectHead(weights.query, weights.queryBias, h, x, positions, d, q, kHead);
            projectHead(weights.key, {}, h, x, positions, d, cache.keys + cached, kHead);
            projectHead(weights.value, weights.valueBias, h, x, positions, d, cache.values + cached,
                        kHead);
            // All new rows of this head are cached by now, so the count passed on is what hides
            // later positions: with first = 10 and 3 positions, p = 1 sees 12 keys, not 13.
            for (int64_t p = 0; p < positions; ++p) {
                attendOne(q + p * kHead, keys, values, h, first + p + 1, scores,
                          out + p * d + h * kHead);
            }
        }
    });
}

void crossAttention(const Attention& weights, const float* x, int64_t positions, int64_t d,
                    HalfHeadRows keys, HalfHeadRows values, int64_t audioPositions, float* work,
                    float* out, ThreadPool& pool) {
    if (positions >= kBatchPositions) {
        // `work` holds only the queries here, positions * d floats. Nothing is masked: each query
        // sees all audioPositions.
        linear(weights.query, weights.queryBias, x, positions, work, pool);
        attend(work, positions, keys, values, audioPositions, d, false, out, pool);
        return;
    }
    pool.parallelParts(d / kHead, [&](int part, int64_t firstHead, int64_t lastHead) {
        float* q = pool.scratch(part, static_cast<std::size_t>(positions * kHead + audioPositions));
        float* scores = q + positions * kHead;
        for (int64_t h = firstHead; h < lastHead; ++h) {
            projectHead(weights.query, weights.queryBias, h, x, positions, d, q, kHead);
            for (int64_t p = 0; p < positions; ++p) {
                attendOne(q + p * kHead, keys, values, h, audioPositions, scores,
                          out + p * d + h * kHead);
            }
        }
    });
}

void toHeadMajor(const float* rows, int64_t positions, int64_t d, int64_t capacity, int64_t first,
                 float* heads) {
    for (int64_t h = 0; h < d / kHead; ++h) {
        // With d = 128, capacity 100 and first = 5, head 1 of the first row moves from float 64 to
        // 6400 + 320 = 6720.
        float* head = heads + h * capacity * kHead + first * kHead;
        for (int64_t p = 0; p < positions; ++p)
            std::copy_n(rows + p * d + h * kHead, kHead, head + p * kHead);
    }
}

void softmaxRow(float* row, int64_t n) {
    const float maximum = maxOf(row, n);
    // A fully masked row would give NaN once its maximum is subtracted, so it becomes all zeros.
    if (maximum == -std::numeric_limits<float>::infinity()) {
        std::fill(row, row + n, 0.0f);
        return;
    }
    // Shifting by the maximum makes the largest exponent 0, so large scores cannot overflow and
    // the sum is not 0: scores 1000 and 999 give 1 + 0.37.
    const float sum = expShifted(row, n, maximum);
    scaleBy(row, n, 1.0f / sum);
}

} // namespace vesk::whisper
