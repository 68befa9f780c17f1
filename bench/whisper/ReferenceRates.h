#pragma once

#include "whisper/WhisperModel.h"

#include <cstdint>
#include <vector>

// What this machine can do on the engine's own work, measured in the same run as the engine so
// the two can be compared on a machine whose speed varies: the matrix library's rate on the
// encoder's products, and the time to read the decoder's weights once.
namespace bench {

// C[m x n] = A[m x k] . op(B), `count` times.
struct MatrixProduct {
    int64_t m = 0, n = 0, k = 0;
    bool transposeB = false;
    int count = 1;
};

// The products of one encoder pass over `positions` audio positions, including the decoder's
// cross-attention keys and values that the pipeline computes with it.
std::vector<MatrixProduct> encoderProducts(const vesk::whisper::Hyperparameters& h, int positions);

// Multiply-adds count twice.
double flops(const std::vector<MatrixProduct>& products);

// Milliseconds OpenBLAS takes for `products` on `threads` threads of its own. Leaves OpenBLAS on
// one thread afterwards, as the engine runs it, once its threads have stopped spinning.
double blasMilliseconds(const std::vector<MatrixProduct>& products, int threads);

// Milliseconds to read every weight one decoder step reads (self-attention, cross-attention
// query and output, MLP, and the token embedding as the output projection) in its stored type,
// on `threads` threads each reading its share of every matrix: the memory's own time for a step,
// without any of the engine's handing out of work. The mean of many passes after a first one
// that maps the pages in. With `cacheBytes`, each pass also reads a buffer of that size: the
// cross-attention keys and values that every step reads besides the weights.
double weightsStreamMilliseconds(const vesk::whisper::WhisperModel& model, int threads,
                                 uint64_t cacheBytes = 0);

} // namespace bench
