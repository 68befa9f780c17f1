#pragma once

#include "whisper/ThreadPool.h"
#include "whisper/WhisperModel.h"

#include <cstdint>
#include <vector>

namespace vesk::whisper {

// The building blocks of the encoder and decoder over row-major activations (one row of `d`
// values per position). Each splits its work across `pool` and keeps any temporary values in the
// pool's per-thread scratch, so a transcription allocates nothing per call.

// Below this many positions a product runs one dot product per weight row, straight from the
// stored type (a decoder step); from it on, weights converted to floats and sgemm.
constexpr int64_t kBatchPositions = 8;

// What a product does with its results: stores them, adds them to what the output holds (a
// residual connection), or stores their GELU (the first layer of an MLP). Done by each thread
// on its own share while the values are at hand, instead of in a loop of its own.
enum class Output { Store, Add, Gelu };

// y[T x rows] = x[T x cols] . W^T (+ bias), or as `output` says. Many positions: the weights
// converted to floats once, then each thread multiplies its share of the positions with sgemm;
// few positions (decoder steps): each thread a share of the weight rows, one dot product per
// row, straight from the stored type.
void linear(const Weight& w, const std::vector<float>& bias, const float* x, int64_t positions,
            float* y, ThreadPool& pool, Output output = Output::Store);

void layerNorm(const Norm& norm, const float* x, int64_t positions, int64_t d, float* y,
               ThreadPool& pool);

// Exact GELU: x * Phi(x).
void gelu(float* x, int64_t n, ThreadPool& pool);

// x += y, the residual connection.
void addTo(float* x, const float* y, int64_t n, ThreadPool& pool);

// The column matrix of a kernel-3 convolution with padding 1 over `length` input positions: row
// t holds, for every input channel c, the inputs at t*stride-1, t*stride, t*stride+1 (taps
// fastest), 0 outside [0, length). Input (c, i) is input[c * channelStride + i * positionStride]
// for i < `available`, and `fill` from there to `length` (the silence after the audio).
struct ConvolutionInput {
    const float* data = nullptr;
    int64_t channels = 0;
    int64_t channelStride = 0;
    int64_t positionStride = 0;
    int64_t length = 0;
    int64_t available = 0;
    float fill = 0;
};
void convolutionColumns(const ConvolutionInput& input, int64_t outputs, int64_t stride, float* col,
                        ThreadPool& pool);

// Single-threaded sgemm of row-major matrices: C[m x n] = alpha * A[m x k] . op(B) (+ beta C).
void sgemm(bool transposeB, int64_t m, int64_t n, int64_t k, float alpha, const float* a,
           int64_t lda, const float* b, int64_t ldb, float beta, float* c, int64_t ldc);

// Makes the matrix library run on the calling thread only; the engine splits work itself.
void useSingleThreadedBlas();

} // namespace vesk::whisper
