#pragma once

#include "whisper/LogMel.h"
#include "whisper/Result.h"
#include "whisper/ThreadPool.h"
#include "whisper/WhisperModel.h"

#include <functional>
#include <vector>

namespace vesk::whisper {

// Returns true when the caller wants the work abandoned.
using CancelCheck = std::function<bool()>;

// The audio encoder: two convolutions with GELU, positions, pre-norm attention blocks. Holds the
// working memory of one transcription, allocated once and reused by every window.
class Encoder {
  public:
    // Windows of `positions` steps, 2 mel frames each.
    Encoder(const WhisperModel& model, int positions, ThreadPool& pool);

    int positions() const { return positions_; }

    // Encodes the window of `mel` starting at `firstFrame`; frames past the end of the
    // spectrogram count as silence (the spectrogram's minimum). Kind::Cancelled when `cancelled`
    // answers yes between layers.
    Result<void> encode(const LogMel& mel, int64_t firstFrame, const CancelCheck& cancelled = {});

    // positions x n_audio_state values: the last window encoded.
    const std::vector<float>& output() const { return norm_; }

  private:
    const WhisperModel& model_;
    ThreadPool& pool_;
    int positions_;
    std::vector<float> convolved_; // first convolution, 2 * positions x d
    std::vector<float> x_, norm_, q_, k_, v_, attention_;
    std::vector<float> hidden_; // positions x 4d; also the convolutions' column matrices
};

} // namespace vesk::whisper
