/*
 * Computes the layers of the network on row-major activations, splitting each across the thread
 * pool so that threads write disjoint parts of the output. The matrix product has two routes:
 * batches of positions go through sgemm on float weights and are split by position, while a few
 * positions go through row dot products on the stored weights and are split by weight row. Both
 * apply bias first, then the residual sum or GELU, inside the same thread's share. Since sgemm is
 * called from pool threads, useSingleThreadedBlas() should come first, or the matrix library may
 * start threads of its own within each share.
 */
#include "whisper/Layers.h"

#include "whisper/Float16.h"
#include "whisper/RowKernels.h"
#include "whisper/VectorMath.h"

#include <algorithm>
#include <cblas.h>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace vesk::whisper {

namespace {

// Weight rows per thread at least, in the dot-product path.
constexpr int64_t kDotRowGrain = 64;

// Adds the bias to the rows of positions [first, last) of y (positions x rows).
void addBias(const std::vector<float>& bias, int64_t first, int64_t last, int64_t rows, float* y) {
    // An empty bias means the layer has none.
    if (bias.empty())
        return;
    for (int64_t p = first; p < last; ++p) {
        float* out = y + p * rows;
        for (int64_t r = 0; r < rows; ++r)
            out[r] += bias[static_cast<std::size_t>(r)];
    }
}

// Rows [first, last) of a product over few positions: one dot product per weight row, straight
// from the stored type. `sums` has room for last - first values.
void dotRows(const Weight& w, const std::vector<float>& bias, const float* x, int64_t positions,
             int64_t first, int64_t last, float* y, Output output, float* sums) {
    const int64_t count = last - first;
    for (int64_t p = 0; p < positions; ++p) {
        float* out = y + p * w.rows + first;
        // With Output::Add, `out` already holds the residual, which the dot products would
        // overwrite, so they go to `sums` first. Otherwise they are written in place and `sums`
        // may be null.
        float* dots = output == Output::Add ? sums : out;
        rowDots(w.type, w.row(first), w.rowBytes, count, x + p * w.cols, w.cols, dots);
        if (!bias.empty()) {
            for (int64_t r = 0; r < count; ++r)
                dots[r] += bias[static_cast<std::size_t>(first + r)];
        }
        if (output == Output::Add) {
            for (int64_t r = 0; r < count; ++r)
                out[r] += dots[r];
        } else if (output == Output::Gelu) {
            geluInPlace(out, count);
        }
    }
}

} // namespace

void useSingleThreadedBlas() {
    static std::once_flag once;
    // The setting is global to the process, so one call is enough however many callers arrive, and
    // concurrent ones wait for it to finish.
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
            float* y, ThreadPool& pool, Output output) {
    const int64_t rows = w.rows, cols = w.cols;
    if (positions >= kBatchPositions) {
        const float* weights = reinterpret_cast<const float*>(w.data);
        // Aligned F32 weights are used where they lie. Other types, and F32 data at an address
        // unfit for float access, are first expanded into a buffer that all threads then read.
        if (w.type != TensorType::F32 ||
            reinterpret_cast<std::uintptr_t>(w.data) % alignof(float) != 0) {
            float* converted = pool.sharedScratch(static_cast<std::size_t>(rows * cols));
            pool.parallelFor(
                rows,
                [&](int64_t first, int64_t last) {
                    // Threads fill separate rows of the shared buffer, and the multiplication
                    // starts only after this loop has returned.
                    for (int64_t r = first; r < last; ++r)
                        rowToFloat(w.type, w.row(r), converted + r * cols, cols);
                },
                16);
            weights = converted;
        }
        // Each thread multiplies its share of the positions by the whole matrix: the matrix
        // library then packs each activation once, and the bias goes in while the rows are hot.
        pool.parallelParts(
            positions,
            [&](int part, int64_t first, int64_t last) {
                const int64_t count = last - first;
                float* out = y + first * rows;
                // A sum is added to the output whole, bias included, as the dot-product path
                // does: the two paths round alike.
                float* products = output == Output::Add
                                      ? pool.scratch(part, static_cast<std::size_t>(count * rows))
                                      : out;
                // The weights are stored as rows x cols, so they are transposed to turn count x
                // cols inputs into count x rows outputs. Beta is 0, so old contents of `products`
                // do not matter.
                sgemm(true, count, rows, cols, 1.0f, x + first * cols, cols, weights, cols, 0.0f,
                      products, rows);
                // `products` begins at this thread's first position, so positions count from 0
                // here and not from `first`.
                addBias(bias, 0, count, rows, products);
                if (output == Output::Add) {
                    for (int64_t i = 0; i < count * rows; ++i)
                        out[i] += products[i];
                } else if (output == Output::Gelu) {
                    geluInPlace(out, count * rows);
                }
            },
            16);
        return;
    }
    // With fewer than kBatchPositions positions there is little to share out by position, so each
    // thread takes a range of weight rows and computes those output columns for every position.
    pool.parallelParts(
        rows,
        [&](int part, int64_t first, int64_t last) {
            float* sums = output == Output::Add
                              ? pool.scratch(part, static_cast<std::size_t>(last - first))
                              : nullptr;
            dotRows(w, bias, x, positions, first, last, y, output, sums);
        },
        kDotRowGrain);
}

void layerNorm(const Norm& norm, const float* x, int64_t positions, int64_t d, float* y,
               ThreadPool& pool) {
    pool.parallelFor(
        positions,
        [&](int64_t first, int64_t last) {
            // The statistics of a row are complete before its first output is written, and each
            // input is read before its output is stored, so y may be the same buffer as x.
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
                // The 1e-5 keeps the division finite for a constant row, whose output is then
                // close to the bias. For the row {1, 3} the mean is 2 and the variance 1, giving
                // about -1 and 1 before weight and bias.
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

void convolutionColumns(const ConvolutionInput& input, int64_t outputs, int64_t stride, float* col,
                        ThreadPool& pool) {
    const int64_t channels = input.channels;
    pool.parallelFor(
        outputs,
        [&](int64_t first, int64_t last) {
            for (int64_t t = first; t < last; ++t) {
                // One row has 3 * channels values, so 80 channels make rows of 240, and threads
                // working on different t never touch the same row.
                float* row = col + t * channels * 3;
                for (int64_t c = 0; c < channels; ++c) {
                    for (int64_t tap = 0; tap < 3; ++tap) {
                        // The tap offset is -1, 0 or 1. With stride 2, t = 0 reads positions -1, 0
                        // and 1, and t = 1 reads 1, 2 and 3.
                        const int64_t i = t * stride + tap - 1;
                        float value = 0.0f;
                        // Padding and missing audio differ: with length 3000 and available 1200,
                        // positions 1200 to 2999 give `fill`, while -1 and 3000 stay 0. Data is
                        // read only below `available`, so the source need not hold the whole
                        // length.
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

} // namespace vesk::whisper
