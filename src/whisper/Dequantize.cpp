#include "whisper/Dequantize.h"

#include "whisper/Float16.h"

#include <cstring>

namespace whisper {

namespace {

constexpr int kBlock = 32;

inline float readHalf(const uint8_t* p) {
    return halfToFloat(uint16_t(p[0] | (p[1] << 8)));
}

inline uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Nibble j of a block is value j (low half of byte j) or value j + 16 (high half).
inline void nibbles(const uint8_t* qs, uint8_t* q) {
    for (int j = 0; j < kBlock / 2; ++j) {
        q[j] = qs[j] & 0x0f;
        q[j + kBlock / 2] = qs[j] >> 4;
    }
}

// Adds the fifth bit of value j from bit j of qh.
inline void fifthBits(uint32_t qh, uint8_t* q) {
    for (int j = 0; j < kBlock; ++j)
        q[j] |= uint8_t(((qh >> j) & 1u) << 4);
}

} // namespace

void dequantizeRow(TensorType type, const void* source, float* dst, int64_t n) {
    const auto* src = static_cast<const uint8_t*>(source);
    switch (type) {
    case TensorType::F32:
        std::memcpy(dst, src, size_t(n) * sizeof(float));
        return;
    case TensorType::F16: {
        // The row may start at any byte in the file; copy through an aligned buffer.
        uint16_t buffer[256];
        for (int64_t i = 0; i < n; i += 256) {
            const size_t count = size_t(n - i < 256 ? n - i : 256);
            std::memcpy(buffer, src + 2 * i, count * 2);
            halfToFloatRow(buffer, dst + i, count);
        }
        return;
    }
    default:
        break;
    }

    const int64_t blocks = n / kBlock;
    const int64_t stride = blockBytes(type);
    uint8_t q[kBlock];
    for (int64_t b = 0; b < blocks; ++b, src += stride, dst += kBlock) {
        switch (type) {
        case TensorType::Q4_0: {
            const float d = readHalf(src);
            nibbles(src + 2, q);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(int(q[j]) - 8) * d;
            break;
        }
        case TensorType::Q4_1: {
            const float d = readHalf(src);
            const float m = readHalf(src + 2);
            nibbles(src + 4, q);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(q[j]) * d + m;
            break;
        }
        case TensorType::Q5_0: {
            const float d = readHalf(src);
            nibbles(src + 6, q);
            fifthBits(readU32(src + 2), q);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(int(q[j]) - 16) * d;
            break;
        }
        case TensorType::Q5_1: {
            const float d = readHalf(src);
            const float m = readHalf(src + 2);
            nibbles(src + 8, q);
            fifthBits(readU32(src + 4), q);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(q[j]) * d + m;
            break;
        }
        case TensorType::Q8_0: {
            const float d = readHalf(src);
            for (int j = 0; j < kBlock; ++j)
                dst[j] = float(int8_t(src[2 + j])) * d;
            break;
        }
        default:
            return;
        }
    }
}

} // namespace whisper
