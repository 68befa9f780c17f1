#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vesk::whisper {

// Storage type of one tensor, numbered as in the model file.
enum class TensorType : int32_t {
    F32 = 0,
    F16 = 1,
    Q4_0 = 2,
    Q4_1 = 3,
    Q5_0 = 6,
    Q5_1 = 7,
    Q8_0 = 8,
};

// Values per block along ne[0]: 1 for f32/f16, 32 for the quantized types.
int64_t blockValues(TensorType type);
// Bytes per block: 4, 2, 18, 20, 22, 24, 34.
int64_t blockBytes(TensorType type);
bool isQuantized(TensorType type);
std::string_view typeName(TensorType type); // "f32", "q5_1", ...
// The type for a number read from a file, if it is one of ours.
std::optional<TensorType> tensorTypeFromInt(int32_t value);

// Bytes of a row of n values (n a multiple of blockValues), or nullopt when n does not fit the
// block size or the size overflows.
std::optional<uint64_t> rowBytes(TensorType type, int64_t n);

} // namespace vesk::whisper
