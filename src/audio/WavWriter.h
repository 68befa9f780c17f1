#pragma once

#include "platform/AudioInput.h"

#include <QString>
#include <cstdint>
#include <span>

typedef struct sf_private_tag SNDFILE;

namespace vesk {

// Writes 16-bit little-endian PCM WAV. The header's sizes are brought up to date after every
// write, so a file cut off by a crash still reads up to its last complete buffer.
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates a new file readable by its owner only; fails when `path` already exists.
    bool open(const QString& path, vesk::AudioFormat format);
    bool isOpen() const { return file_ != nullptr; }
    // Writes whole interleaved frames; false when not all of them were written.
    bool write(std::span<const std::int16_t> samples);
    // Finalises the header and closes the file; does nothing when not open.
    void close();

  private:
    SNDFILE* file_ = nullptr;
    int channels_ = 0;
};

} // namespace vesk
