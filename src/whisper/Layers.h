#pragma once

#include "whisper/ThreadPool.h"
#include "whisper/WhisperModel.h"

#include <vector>

namespace whisper {

// The building blocks of the encoder and decoder over row-major activations (one row of `d`
// values per position).

// y[T x rows] = x[T x cols] . W^T (+ bias). Many positions: the weight is converted to floats a
// block of rows at a time and multiplied with sgemm; few positions (decoder steps): one dot
// product per weight row, straight from the stored type.
void linear(const Weight& w, const std::vector<float>& bias, const float* x, int64_t positions,
            float* y, ThreadPool& pool);

void layerNorm(const Norm& norm, const float* x, int64_t positions, int64_t d, float* y,
               ThreadPool& pool);

// Exact GELU: x * Phi(x).
void gelu(float* x, int64_t n, ThreadPool& pool);

// Softmax of one row in place; -infinity entries get 0.
void softmaxRow(float* row, int64_t n);

// Single-threaded sgemm of row-major matrices: C[m x n] = alpha * A[m x k] . op(B) (+ beta C).
void sgemm(bool transposeB, int64_t m, int64_t n, int64_t k, float alpha, const float* a,
           int64_t lda, const float* b, int64_t ldb, float beta, float* c, int64_t ldc);

// Makes the matrix library run on the calling thread only; the engine splits work itself.
void useSingleThreadedBlas();

} // namespace whisper
