#pragma once

#include "whisper/ThreadPool.h"
#include "whisper/WhisperModel.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vesk::whisper {

// The building blocks of the encoder and decoder over row-major activations (one row of `d`
// values per position). Each splits its work across `pool` and keeps any temporary values in the
// pool's per-thread scratch, so a transcription allocates nothing per call.

// y[T x rows] = x[T x cols] . W^T (+ bias). Many positions: each thread converts its share of
// the weight rows to floats and multiplies them with sgemm; few positions (decoder steps): one
// dot product per weight row, straight from the stored type.
void linear(const Weight& w, const std::vector<float>& bias, const float* x, int64_t positions,
            float* y, ThreadPool& pool);

// Products of one input with several weights of the same width, in one loop over all their rows:
// a decoder step hands its query, key and value out to the threads once instead of three times.
struct LinearOutput {
    const Weight& w;
    const std::vector<float>& bias;
    float* y;
};
void linears(std::initializer_list<LinearOutput> outputs, const float* x, int64_t positions,
             ThreadPool& pool);

void layerNorm(const Norm& norm, const float* x, int64_t positions, int64_t d, float* y,
               ThreadPool& pool);

// Exact GELU: x * Phi(x).
void gelu(float* x, int64_t n, ThreadPool& pool);

// x += y, the residual connection.
void addTo(float* x, const float* y, int64_t n, ThreadPool& pool);

// The keys or the values of an attention, heads of 64: head h of position j is the 64 values at
// data + h * headStride + j * positionStride.
struct HeadRows {
    const float* data = nullptr;
    int64_t positionStride = 0;
    int64_t headStride = 0;

    // Activations as the layers write them: positions x d.
    static HeadRows rowMajor(const float* data, int64_t d) { return {data, d, 64}; }
    // Each head's positions together (the decoder's caches, see toHeadMajor).
    static HeadRows headMajor(const float* data, int64_t capacity) {
        return {data, 64, capacity * 64};
    }
};

// The same for keys or values stored as IEEE halves (the decoder's cross-attention cache, half
// the memory a decoder step reads for it).
struct HalfHeadRows {
    const uint16_t* data = nullptr;
    int64_t positionStride = 0;
    int64_t headStride = 0;

    static HalfHeadRows headMajor(const uint16_t* data, int64_t capacity) {
        return {data, 64, capacity * 64};
    }
};

// Multi-head attention of `queries` positions (row-major, `d` wide) over `keys` positions,
// optionally causal with the queries being the last positions. Writes queries x d.
void attend(const float* q, int64_t queries, HeadRows k, HeadRows v, int64_t keys, int64_t d,
            bool causal, float* out, ThreadPool& pool);
void attend(const float* q, int64_t queries, HalfHeadRows k, HalfHeadRows v, int64_t keys,
            int64_t d, bool causal, float* out, ThreadPool& pool);

// Copies `positions` rows of d values into head-major storage of `capacity` positions per head,
// from position `first` on. A decoder step then reads each head's keys and values as one block
// instead of 64 values every d.
void toHeadMajor(const float* rows, int64_t positions, int64_t d, int64_t capacity, int64_t first,
                 float* heads);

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

// Softmax of one row in place; -infinity entries get 0.
void softmaxRow(float* row, int64_t n);

// Single-threaded sgemm of row-major matrices: C[m x n] = alpha * A[m x k] . op(B) (+ beta C).
void sgemm(bool transposeB, int64_t m, int64_t n, int64_t k, float alpha, const float* a,
           int64_t lda, const float* b, int64_t ldb, float beta, float* c, int64_t ldc);

// Makes the matrix library run on the calling thread only; the engine splits work itself.
void useSingleThreadedBlas();

} // namespace vesk::whisper
