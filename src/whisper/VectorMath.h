#pragma once

#include <cstdint>

namespace vesk::whisper {

// Elementwise math over float arrays for the layers and the decoding rules, 8 values at a time
// with AVX2 and FMA when the CPU has them, else through the C library. The vector exp is within
// 2 units in the last place of expf, the vector erf within 1.5e-7 of erf: far inside the
// difference between two float32 summation orders, which is all the engine relies on.

// The largest value (-infinity for none).
float maxOf(const float* x, int64_t n);

// The first index of the largest value, as std::max_element finds it (0 for none). No NaN.
int64_t indexOfMax(const float* x, int64_t n);

// Whether no value is infinite or NaN.
bool allFinite(const float* x, int64_t n);

// x[i] = exp(x[i] - shift), in place; returns their sum. -infinity gives 0.
float expShifted(float* x, int64_t n, float shift);

// The sum of exp(x[i] - shift) in double precision, x unchanged.
double sumExpShifted(const float* x, int64_t n, float shift);

// x[i] *= factor.
void scaleBy(float* x, int64_t n, float factor);

// x[i] = x[i] * Phi(x[i]), the exact GELU (through erf).
void geluInPlace(float* x, int64_t n);

// For attention heads of 64 values: out[j] = scale * (q . rows[j]) for `count` rows `stride`
// values apart, and out = sum_j weights[j] * rows[j]. The rows are floats, or IEEE halves (the
// decoder's cross-attention cache). 16 values at a time where the CPU has AVX-512.
void dots64(const float* q, const float* rows, int64_t count, int64_t stride, float scale,
            float* out);
void dots64(const float* q, const uint16_t* rows, int64_t count, int64_t stride, float scale,
            float* out);
void weightedSum64(const float* weights, const float* rows, int64_t count, int64_t stride,
                   float* out);
void weightedSum64(const float* weights, const uint16_t* rows, int64_t count, int64_t stride,
                   float* out);

} // namespace vesk::whisper
