/*
 * Answers what a storage type costs in values and bytes, what it is called, and whether a number
 * from a file names one. Row sizes follow from the two block functions: a row is cut into whole
 * blocks and their count is multiplied by the bytes of one.
 */
#include "whisper/TensorType.h"

namespace vesk::whisper {

int64_t blockValues(TensorType type) {
    return isQuantized(type) ? 32 : 1;
}

int64_t blockBytes(TensorType type) {
    switch (type) {
    case TensorType::F32:
        return 4;
    case TensorType::F16:
        return 2;
    case TensorType::Q4_0:
        return 18;
    case TensorType::Q4_1:
        return 20;
    case TensorType::Q5_0:
        return 22;
    case TensorType::Q5_1:
        return 24;
    case TensorType::Q8_0:
        return 34;
    }
    // Reached only by a value that is not an enumerator.
    return 0;
}

bool isQuantized(TensorType type) {
    return type != TensorType::F32 && type != TensorType::F16;
}

std::string_view typeName(TensorType type) {
    switch (type) {
    case TensorType::F32:
        return "f32";
    case TensorType::F16:
        return "f16";
    case TensorType::Q4_0:
        return "q4_0";
    case TensorType::Q4_1:
        return "q4_1";
    case TensorType::Q5_0:
        return "q5_0";
    case TensorType::Q5_1:
        return "q5_1";
    case TensorType::Q8_0:
        return "q8_0";
    }
    return "unknown";
}

std::optional<TensorType> tensorTypeFromInt(int32_t value) {
    switch (value) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    // The cases must match the enumerators; 4 and 5 are gaps and are refused.
    case 8:
        return TensorType(value);
    default:
        return std::nullopt;
    }
}

std::optional<uint64_t> rowBytes(TensorType type, int64_t n) {
    const int64_t per = blockValues(type);
    // 48 values do not fill blocks of 32 and are refused; 64 values of Q4_0 are 2 blocks, 36
    // bytes.
    if (n < 0 || n % per != 0)
        return std::nullopt;
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(uint64_t(n / per), uint64_t(blockBytes(type)), &bytes))
        return std::nullopt;
    return bytes;
}

} // namespace vesk::whisper
