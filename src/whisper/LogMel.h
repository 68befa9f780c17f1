#pragma once

#include "whisper/ModelFile.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk::whisper {

inline constexpr int kSampleRate = 16000;
inline constexpr int kFftSize = 400;
inline constexpr int kHopLength = 160;
inline constexpr int kWindowSamples = 30 * kSampleRate;           // 480000
inline constexpr int kWindowFrames = kWindowSamples / kHopLength; // 3000
// One mel frame, the unit of positions in the audio (10 ms).
inline constexpr double kFrameSeconds = double(kHopLength) / kSampleRate;

// Log-mel spectrogram, n_mel rows of n_frames values (row-major: value(m, t) = data[m*n_frames+t]).
struct LogMel {
    int32_t n_mel = 0;
    int32_t n_frames = 0;
    std::vector<float> data;
    float at(int32_t mel, int32_t frame) const {
        return data[size_t(mel) * size_t(n_frames) + size_t(frame)];
    }
};

// The model's front end for 16 kHz mono samples: 30 s of zeros appended, reflect padding of 200
// samples at both ends, periodic Hann window of 400, hop 160, power of bins 0..200, the file's
// filters, log10(max(x, 1e-10)), clamped at (max - 8) over the whole result, then (x + 4) / 4.
// The result has (samples + 480000) / 160 frames, so any 3000-frame window that starts inside the
// audio is complete. `threads` splits the frames (1 = on the calling thread).
LogMel computeLogMel(std::span<const float> samples, const MelFilters& filters, int threads = 1);

} // namespace vesk::whisper
