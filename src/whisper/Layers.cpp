#include "whisper/Layers.h"

#include "whisper/Float16.h"
#include "whisper/RowKernels.h"
#include "whisper/VectorMath.h"

#include <algorithm>
#include <cblas.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <type_traits>

namespace vesk::whisper {

namespace {

constexpr int64_t kHead = 64;
// Below this many positions the dot-product path beats converting the weights.
constexpr int64_t kBatchPositions = 8;
// Weight rows per thread at least, in the dot-product path.
constexpr int64_t kDotRowGrain = 64;
// Queries whose attention scores one thread computes at a time: a block of scores stays in the
// cache between the two products instead of a whole head's square going through memory, and
// is tall enough that packing a head's keys and values for each block costs little.
constexpr int64_t kQueryBlock = 256;

// Adds the bias to the rows of positions [first, last) of y (positions x rows).
void addBias(const std::vector<float>& bias, int64_t first, int64_t last, int64_t rows, float* y) {
    if (bias.empty())
        return;
    for (int64_t p = first; p < last; ++p) {
        float* out = y + p * rows;
        for (int64_t r = 0; r < rows; ++r)
            out[r] += bias[static_cast<std::size_t>(r)];
    }
}

// Rows [first, last) of a product over few positions: one dot product per weight row, straight
// from the stored type.
void dotRows(const LinearOutput& out, const float* x, int64_t positions, int64_t first,
             int64_t last) {
    const Weight& w = out.w;
    for (int64_t p = 0; p < positions; ++p) {
        float* y = out.y + p * w.rows;
        rowDots(w.type, w.row(first), w.rowBytes, last - first, x + p * w.cols, w.cols, y + first);
        if (!out.bias.empty()) {
            for (int64_t r = first; r < last; ++r)
                y[r] += out.bias[static_cast<std::size_t>(r)];
        }
    }
}

} // namespace

void useSingleThreadedBlas() {
    static std::once_flag once;
    std::call_once(once, [] { openblas_set_num_threads(1); });
}

void sgemm(bool transposeB, int64_t m, int64_t n, int64_t k, float alpha, const float* a,
           int64_t lda, const float* b, int64_t ldb, float beta, float* c, int64_t ldc) {
    cblas_sgemm(CblasRowMajor, CblasNoTrans, transposeB ? CblasTrans : CblasNoTrans,
                static_cast<blasint>(m), static_cast<blasint>(n), static_cast<blasint>(k), alpha, a,
                static_cast<blasint>(lda), b, static_cast<blasint>(ldb), beta, c,
                static_cast<blasint>(ldc));
}

void linear(const Weight& w, const std::vector<float>& bias, const float* x, int64_t positions,
            float* y, ThreadPool& pool) {
    const int64_t rows = w.rows, cols = w.cols;
    if (positions >= kBatchPositions) {
        const float* weights = reinterpret_cast<const float*>(w.data);
        if (w.type != TensorType::F32 ||
            reinterpret_cast<std::uintptr_t>(w.data) % alignof(float) != 0) {
            float* converted = pool.sharedScratch(static_cast<std::size_t>(rows * cols));
            pool.parallelFor(
                rows,
                [&](int64_t first, int64_t last) {
                    for (int64_t r = first; r < last; ++r)
                        rowToFloat(w.type, w.row(r), converted + r * cols, cols);
                },
                16);
            weights = converted;
        }
        // Each thread multiplies its share of the positions by the whole matrix: the matrix
        // library then packs each activation once, and the bias goes in while the rows are hot.
        pool.parallelFor(
            positions,
            [&](int64_t first, int64_t last) {
                sgemm(true, last - first, rows, cols, 1.0f, x + first * cols, cols, weights, cols,
                      0.0f, y + first * rows, rows);
                addBias(bias, first, last, rows, y);
            },
            16);
        return;
    }
    pool.parallelFor(
        rows,
        [&](int64_t first, int64_t last) {
            dotRows({w, bias, y}, x, positions, first, last);
        },
        kDotRowGrain);
}

void linears(std::initializer_list<LinearOutput> outputs, const float* x, int64_t positions,
             ThreadPool& pool) {
    if (positions >= kBatchPositions) {
        for (const LinearOutput& out : outputs)
            linear(out.w, out.bias, x, positions, out.y, pool);
        return;
    }
    int64_t total = 0;
    for (const LinearOutput& out : outputs)
        total += out.w.rows;
    pool.parallelFor(
        total,
        [&](int64_t first, int64_t last) {
            int64_t offset = 0; // of the current output's rows among all
            for (const LinearOutput& out : outputs) {
                const int64_t begin = std::max(first - offset, int64_t(0));
                const int64_t end = std::min(last - offset, out.w.rows);
                if (begin < end)
                    dotRows(out, x, positions, begin, end);
                offset += out.w.rows;
            }
        },
        kDotRowGrain);
}

void layerNorm(const Norm& norm, const float* x, int64_t positions, int64_t d, float* y,
               ThreadPool& pool) {
    pool.parallelFor(
        positions,
        [&](int64_t first, int64_t last) {
            for (int64_t p = first; p < last; ++p) {
                const float* in = x + p * d;
                float* out = y + p * d;
                double mean = 0;
                for (int64_t i = 0; i < d; ++i)
                    mean += in[i];
                mean /= static_cast<double>(d);
                double variance = 0;
                for (int64_t i = 0; i < d; ++i)
                    variance += (in[i] - mean) * (in[i] - mean);
                variance /= static_cast<double>(d);
                const float scale = static_cast<float>(1.0 / std::sqrt(variance + 1e-5));
                const float shift = static_cast<float>(mean);
                for (int64_t i = 0; i < d; ++i) {
                    out[i] = (in[i] - shift) * scale * norm.weight[static_cast<std::size_t>(i)] +
                             norm.bias[static_cast<std::size_t>(i)];
                }
            }
        },
        16);
}

void gelu(float* x, int64_t n, ThreadPool& pool) {
    pool.parallelFor(
        n, [&](int64_t first, int64_t last) { geluInPlace(x + first, last - first); }, 16384);
}

void addTo(float* x, const float* y, int64_t n, ThreadPool& pool) {
    pool.parallelFor(
        n,
        [&](int64_t first, int64_t last) {
            for (int64_t i = first; i < last; ++i)
                x[i] += y[i];
        },
        16384);
}

namespace {

// Head h's rows as floats for a matrix product: float rows are used where they are; half rows
// are widened into `buffer` (keys x 64) first.
const float* headAsFloats(HeadRows rows, int64_t h, int64_t, float*, int64_t& stride) {
    stride = rows.positionStride;
    return rows.data + h * rows.headStride;
}

const float* headAsFloats(HalfHeadRows rows, int64_t h, int64_t keys, float* buffer,
                          int64_t& stride) {
    const uint16_t* head = rows.data + h * rows.headStride;
    for (int64_t j = 0; j < keys; ++j)
        halfToFloatRow(head + j * rows.positionStride, buffer + j * kHead, kHead);
    stride = kHead;
    return buffer;
}

template <typename Rows>
void attendRows(const float* q, int64_t queries, Rows k, Rows v, int64_t keys, int64_t d,
                bool causal, float* out, ThreadPool& pool) {
    const int64_t heads = d / kHead;
    const float scale = 1.0f / std::sqrt(static_cast<float>(kHead));
    if (queries < kBatchPositions) {
        // Decoder steps: one query per head and token, read straight through the keys and values
        // (a matrix product would first copy them into its own layout).
        pool.parallelParts(heads * queries, [&](int part, int64_t first, int64_t last) {
            float* scores = pool.scratch(part, static_cast<std::size_t>(keys));
            for (int64_t item = first; item < last; ++item) {
                const int64_t h = item / queries, i = item % queries;
                // Query i sits at position keys - queries + i and sees up to itself.
                const int64_t visible = causal ? keys - queries + i + 1 : keys;
                dots64(q + i * d + h * kHead, k.data + h * k.headStride, visible, k.positionStride,
                       scale, scores);
                softmaxRow(scores, visible);
                weightedSum64(scores, v.data + h * v.headStride, visible, v.positionStride,
                              out + i * d + h * kHead);
            }
        });
        return;
    }
    const int64_t blocks = (queries + kQueryBlock - 1) / kQueryBlock;
    const std::size_t scoreFloats = static_cast<std::size_t>(std::min(queries, kQueryBlock) * keys);
    // Half keys and values are widened a head at a time next to the scores.
    const std::size_t headFloats =
        std::is_same_v<Rows, HalfHeadRows> ? static_cast<std::size_t>(keys * kHead) : 0;
    pool.parallelParts(heads * blocks, [&](int part, int64_t first, int64_t last) {
        float* scores = pool.scratch(part, scoreFloats + 2 * headFloats);
        for (int64_t item = first; item < last; ++item) {
            const int64_t h = item / blocks;
            const int64_t q0 = (item % blocks) * kQueryBlock;
            const int64_t rows = std::min(kQueryBlock, queries - q0);
            int64_t kStride = 0, vStride = 0;
            const float* kHeadRows = headAsFloats(k, h, keys, scores + scoreFloats, kStride);
            const float* vHeadRows =
                headAsFloats(v, h, keys, scores + scoreFloats + headFloats, vStride);
            sgemm(true, rows, keys, kHead, scale, q + q0 * d + h * kHead, d, kHeadRows, kStride,
                  0.0f, scores, keys);
            for (int64_t i = 0; i < rows; ++i) {
                float* row = scores + i * keys;
                if (causal) {
                    for (int64_t j = keys - queries + q0 + i + 1; j < keys; ++j)
                        row[j] = -std::numeric_limits<float>::infinity();
                }
                softmaxRow(row, keys);
            }
            sgemm(false, rows, kHead, keys, 1.0f, scores, keys, vHeadRows, vStride, 0.0f,
                  out + q0 * d + h * kHead, d);
        }
    });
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

void toHeadMajor(const float* rows, int64_t positions, int64_t d, int64_t capacity, int64_t first,
                 float* heads) {
    for (int64_t h = 0; h < d / kHead; ++h) {
        float* head = heads + h * capacity * kHead + first * kHead;
        for (int64_t p = 0; p < positions; ++p)
            std::copy_n(rows + p * d + h * kHead, kHead, head + p * kHead);
    }
}

void convolutionColumns(const ConvolutionInput& input, int64_t outputs, int64_t stride, float* col,
                        ThreadPool& pool) {
    const int64_t channels = input.channels;
    pool.parallelFor(
        outputs,
        [&](int64_t first, int64_t last) {
            for (int64_t t = first; t < last; ++t) {
                float* row = col + t * channels * 3;
                for (int64_t c = 0; c < channels; ++c) {
                    for (int64_t tap = 0; tap < 3; ++tap) {
                        const int64_t i = t * stride + tap - 1;
                        float value = 0.0f;
                        if (i >= 0 && i < input.length) {
                            value =
                                i < input.available
                                    ? input.data[c * input.channelStride + i * input.positionStride]
                                    : input.fill;
                        }
                        row[c * 3 + tap] = value;
                    }
                }
            }
        },
        16);
}

void softmaxRow(float* row, int64_t n) {
    const float maximum = maxOf(row, n);
    if (maximum == -std::numeric_limits<float>::infinity()) {
        std::fill(row, row + n, 0.0f);
        return;
    }
    const float sum = expShifted(row, n, maximum);
    scaleBy(row, n, 1.0f / sum);
}

} // namespace vesk::whisper
