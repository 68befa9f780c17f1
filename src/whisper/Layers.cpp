#include "whisper/Layers.h"

#include "whisper/RowKernels.h"

#include <algorithm>
#include <cblas.h>
#include <cmath>
#include <limits>
#include <mutex>

namespace whisper {

namespace {

// Weight rows converted per sgemm call: large enough for an efficient product, small enough to
// stay in the cache.
constexpr int64_t kRowBlock = 128;
// Below this many positions the dot-product path beats converting the weights.
constexpr int64_t kBatchPositions = 8;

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
        const int64_t blocks = (rows + kRowBlock - 1) / kRowBlock;
        pool.parallelFor(blocks, [&](int64_t first, int64_t last) {
            thread_local std::vector<float> converted;
            converted.resize(static_cast<std::size_t>(kRowBlock * cols));
            for (int64_t block = first; block < last; ++block) {
                const int64_t r0 = block * kRowBlock;
                const int64_t n = std::min(kRowBlock, rows - r0);
                for (int64_t r = 0; r < n; ++r)
                    rowToFloat(w.type, w.row(r0 + r), converted.data() + r * cols, cols);
                sgemm(true, positions, n, cols, 1.0f, x, cols, converted.data(), cols, 0.0f, y + r0,
                      rows);
                if (!bias.empty()) {
                    for (int64_t p = 0; p < positions; ++p) {
                        float* out = y + p * rows + r0;
                        for (int64_t r = 0; r < n; ++r)
                            out[r] += bias[static_cast<std::size_t>(r0 + r)];
                    }
                }
            }
        });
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
