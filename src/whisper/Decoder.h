#pragma once

#include "whisper/ThreadPool.h"
#include "whisper/WhisperModel.h"

#include <span>
#include <vector>

namespace whisper {

// The text decoder for one window: the cross-attention keys and values of the encoder output
// are computed once here; each step then runs only the new tokens against a key/value cache.
class Decoder {
  public:
    Decoder(const WhisperModel& model, const std::vector<float>& encoded, int audioPositions,
            ThreadPool& pool);

    // Forgets the tokens run so far (a new attempt on the same window).
    void reset() { position_ = 0; }
    // Drops the tokens after `position` (a new attempt from the same start sequence).
    void rewind(int position) { position_ = position < position_ ? position : position_; }
    int position() const { return position_; }
    int capacity() const { return model_.hparams().n_text_ctx; }

    // Runs `tokens` at the next positions and returns the logits after the last of them. The
    // caller keeps the position within capacity().
    const std::vector<float>& step(std::span<const int> tokens);

  private:
    const WhisperModel& model_;
    ThreadPool& pool_;
    int audioPositions_;
    int position_ = 0;
    std::vector<std::vector<float>> crossKeys_, crossValues_; // per layer: audio x d
    std::vector<std::vector<float>> keys_, values_;           // per layer: text ctx x d
    std::vector<float> logits_;
};

} // namespace whisper
