#pragma once

#include "whisper/TensorType.h"

#include <cstddef>
#include <cstdint>

namespace vesk::whisper {

// Converts n values stored as `type` (n a multiple of blockValues(type); src holds
// rowBytes(type, n) bytes, no alignment needed) to floats. Blocks of 32 values:
//   q4_0: f16 d, 16 bytes of nibbles (low nibbles are values 0..15, high 16..31), (q-8)*d
//   q4_1: f16 d, f16 m, nibbles, q*d+m
//   q5_0: f16 d, u32 fifth bits (bit j for value j), nibbles, (q-16)*d
//   q5_1: f16 d, f16 m, u32 fifth bits, nibbles, q*d+m
//   q8_0: f16 d, 32 x i8, q*d
// Uses AVX2 when the CPU has it; the result is bit for bit that of dequantizeRowPortable.
void dequantizeRow(TensorType type, const void* src, float* dst, int64_t n);
// The same in plain C++, on every CPU.
void dequantizeRowPortable(TensorType type, const void* src, float* dst, int64_t n);

} // namespace vesk::whisper
