#pragma once

#include "whisper/TensorType.h"

#include <cstddef>
#include <cstdint>

namespace vesk::whisper {

// Operations on one stored row of a weight matrix (n values of `type`, as laid out in the model
// file). Fast forms for f32, f16 and q8_0 use AVX2/FMA/F16C when the CPU has them (the dot
// products of f16 and q8_0 AVX-512 where it is there too), chosen at run time; every other case
// goes through the portable conversion.

// Converts the row to floats.
void rowToFloat(TensorType type, const std::byte* row, float* dst, int64_t n);

// The dot product of the row with `x` (n floats).
float rowDot(TensorType type, const std::byte* row, const float* x, int64_t n);
// rowDot of `count` consecutive rows `rowBytes` apart, into out[0..count). Where the CPU has
// AVX-512 BW, q8_0 rows meet x rounded to 16-bit integers (a scale per block of 32, so a value
// moves by at most 1/65534 of its block's largest): integer multiply-adds then replace widening
// each weight to a float, a fifth less time for a decoder step's largest product.
void rowDots(TensorType type, const std::byte* rows, uint64_t rowBytes, int64_t count,
             const float* x, int64_t n, float* out);

// Plain loop over floats, used by the attention and as the reference for the fast kernels.
float dot(const float* a, const float* b, int64_t n);

// Whether the vector kernels are in use on this machine.
bool hasVectorKernels();

} // namespace vesk::whisper
