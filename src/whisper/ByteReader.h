#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vesk::whisper {

// Bounds-checked little-endian reads over a byte range. A failed read leaves the position
// unchanged and returns false or nullptr; nothing ever reads past the end.
class ByteReader {
  public:
    ByteReader(const std::byte* data, uint64_t size) : data_(data), size_(size) {}

    uint64_t position() const { return pos_; }
    uint64_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ == size_; }

    bool readU32(uint32_t& out) {
        const std::byte* p = take(4);
        if (!p)
            return false;
        out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return true;
    }
    bool readI32(int32_t& out) {
        uint32_t u;
        if (!readU32(u))
            return false;
        out = int32_t(u);
        return true;
    }
    // A pointer to the next n bytes, or nullptr when fewer remain.
    const std::byte* take(uint64_t n) {
        if (n > remaining())
            return nullptr;
        const std::byte* p = data_ + pos_;
        pos_ += n;
        return p;
    }

  private:
    const std::byte* data_;
    uint64_t size_;
    uint64_t pos_ = 0;
};

} // namespace vesk::whisper
