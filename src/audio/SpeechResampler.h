#pragma once

#include "platform/AudioInput.h"

#include <cstdint>
#include <span>
#include <vector>

struct soxr;

namespace vesk {

// Turns captured buffers of any rate and channel count into what the speech recogniser expects
// (16 kHz, one channel, 16-bit) a buffer at a time, with the same conversion the file reader
// applies to a whole recording: channels averaged, soxr's high quality resampling, the same
// rounding. Holds one stream of audio; not thread-safe (it lives on one worker).
class SpeechResampler {
  public:
    static constexpr int kSampleRate = 16000;

    SpeechResampler();
    ~SpeechResampler();
    SpeechResampler(const SpeechResampler&) = delete;
    SpeechResampler& operator=(const SpeechResampler&) = delete;

    // Appends the converted samples of one interleaved buffer to `out`. The filter holds a few
    // milliseconds back until flush(). False (and nothing appended) when the format differs from
    // the stream's first buffer or the resampler fails: the stream is unusable from then on.
    bool process(std::span<const std::int16_t> samples, AudioFormat format,
                 std::vector<std::int16_t>& out);
    // The end of the stream: appends what the filter still holds.
    bool flush(std::vector<std::int16_t>& out);

  private:
    bool resample(const float* mono, std::size_t frames, std::vector<std::int16_t>& out);

    AudioFormat format_;
    soxr* soxr_ = nullptr;
    bool failed_ = false;
    std::vector<float> mono_;
    std::vector<float> converted_;
};

} // namespace vesk
