#include "whisper/Dequantize.h"

#include <algorithm>

namespace whisper {

void dequantizeRow(TensorType, const void*, float* dst, int64_t n) {
    std::fill(dst, dst + n, 0.0f);
}

} // namespace whisper
