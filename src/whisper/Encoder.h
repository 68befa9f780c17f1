#pragma once

#include "whisper/LogMel.h"
#include "whisper/ThreadPool.h"
#include "whisper/WhisperModel.h"

#include <functional>
#include <optional>
#include <vector>

namespace whisper {

// Returns true when the caller wants the work abandoned.
using CancelCheck = std::function<bool()>;

// The audio encoder: two convolutions with GELU, positions, pre-norm attention blocks.
class Encoder {
  public:
    // Encodes `positions` steps (2 mel frames each) of `mel` starting at `firstFrame`; frames
    // past the end of the spectrogram count as silence (the spectrogram's minimum). Returns
    // positions x n_audio_state values, or nothing when cancelled between layers.
    static std::optional<std::vector<float>> encode(const WhisperModel& model, const LogMel& mel,
                                                    int64_t firstFrame, int positions,
                                                    ThreadPool& pool,
                                                    const CancelCheck& cancelled = {});
};

// Multi-head attention of `queries` positions over `keys` positions (row-major, `d` wide, heads
// of 64), optionally causal with the queries being the last positions. Writes queries x d.
void attend(const float* q, int64_t queries, const float* k, const float* v, int64_t keys,
            int64_t d, bool causal, float* out, ThreadPool& pool);

} // namespace whisper
