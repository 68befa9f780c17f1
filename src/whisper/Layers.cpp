#include "whisper/Layers.h"

#include "whisper/RowKernels.h"

#include <algorithm>
#include <cblas.h>
#include <cmath>
#include <limits>
#include <mutex>

namespace whisper {

namespace {

constexpr int64_t kHead = 64;
// Below this many positions the dot-product path beats converting the weights.
constexpr int64_t kBatchPositions = 8;
// Queries whose attention scores one thread computes at a time: a block of scores stays in the
// cache between the two products instead of a whole head's square going through memory.
constexpr int64_t kQueryBlock = 64;

void addBias(const std::vector<float>& bias, int64_t positions, int64_t rows, int64_t first,
             int64_t last, float* y) {
    if (bias.empty())
        return;
    for (int64_t p = 0; p < positions; ++p) {
        float* out = y + p * rows;
        for (int64_t r = first; r < last; ++r)
            out[r] += bias[static_cast<std::size_t>(r)];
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
        // One product per thread over its rows: the matrix library blocks it for the cache.
        pool.parallelParts(
            rows,
            [&](int part, int64_t first, int64_t last) {
                const int64_t n = last - first;
                float* converted = pool.scratch(part, static_cast<std::size_t>(n * cols));
                for (int64_t r = 0; r < n; ++r)
                    rowToFloat(w.type, w.row(first + r), converted + r * cols, cols);
                sgemm(true, positions, n, cols, 1.0f, x, cols, converted, cols, 0.0f, y + first,
                      rows);
                addBias(bias, positions, rows, first, last, y);
            },
            16);
        return;
    }
    pool.parallelFor(
        rows,
        [&](int64_t first, int64_t last) {
            for (int64_t r = first; r < last; ++r) {
                const float b = bias.empty() ? 0.0f : bias[static_cast<std::size_t>(r)];
                for (int64_t p = 0; p < positions; ++p)
                    y[p * rows + r] = rowDot(w.type, w.row(r), x + p * cols, cols) + b;
            }
        },
        64);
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
        n,
        [&](int64_t first, int64_t last) {
            for (int64_t i = first; i < last; ++i)
                x[i] = 0.5f * x[i] * (1.0f + std::erf(x[i] * 0.70710678118654752f));
        },
        4096);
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

void attend(const float* q, int64_t queries, const float* k, const float* v, int64_t keys,
            int64_t d, bool causal, float* out, ThreadPool& pool) {
    const int64_t heads = d / kHead;
    const int64_t blocks = (queries + kQueryBlock - 1) / kQueryBlock;
    const float scale = 1.0f / std::sqrt(static_cast<float>(kHead));
    pool.parallelParts(heads * blocks, [&](int part, int64_t first, int64_t last) {
        float* scores =
            pool.scratch(part, static_cast<std::size_t>(std::min(queries, kQueryBlock) * keys));
        for (int64_t item = first; item < last; ++item) {
            const int64_t h = item / blocks;
            const int64_t q0 = (item % blocks) * kQueryBlock;
            const int64_t rows = std::min(kQueryBlock, queries - q0);
            sgemm(true, rows, keys, kHead, scale, q + q0 * d + h * kHead, d, k + h * kHead, d, 0.0f,
                  scores, keys);
            for (int64_t i = 0; i < rows; ++i) {
                float* row = scores + i * keys;
                if (causal) {
                    // Query q0+i sits at position keys - queries + q0 + i and sees up to itself.
                    for (int64_t j = keys - queries + q0 + i + 1; j < keys; ++j)
                        row[j] = -std::numeric_limits<float>::infinity();
                }
                softmaxRow(row, keys);
            }
            sgemm(false, rows, kHead, keys, 1.0f, scores, keys, v + h * kHead, d, 0.0f,
                  out + q0 * d + h * kHead, d);
        }
    });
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
    float maximum = -std::numeric_limits<float>::infinity();
    for (int64_t i = 0; i < n; ++i)
        maximum = std::max(maximum, row[i]);
    if (maximum == -std::numeric_limits<float>::infinity()) {
        std::fill(row, row + n, 0.0f);
        return;
    }
    float sum = 0;
    for (int64_t i = 0; i < n; ++i) {
        row[i] = std::exp(row[i] - maximum);
        sum += row[i];
    }
    const float inverse = 1.0f / sum;
    for (int64_t i = 0; i < n; ++i)
        row[i] *= inverse;
}

} // namespace whisper
