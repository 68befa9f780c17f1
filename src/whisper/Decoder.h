#pragma once

#include "whisper/Result.h"
#include "whisper/ThreadPool.h"
#include "whisper/WhisperModel.h"

#include <span>
#include <vector>

namespace vesk::whisper {

// The text decoder. Each window's encoder output is turned into cross-attention keys and values
// once; each step then runs only the new tokens against a key/value cache. All of its memory
// (caches, activations, logits) is allocated once and reused for every window and token.
class Decoder {
  public:
    Decoder(const WhisperModel& model, int audioPositions, ThreadPool& pool);

    // Takes a new window: `encoded` is audioPositions x n_audio_state values. Forgets the tokens.
    void listen(std::span<const float> encoded);
    // Forgets the tokens run so far (a new attempt on the same window).
    void reset() { position_ = 0; }
    // Drops the tokens after `position` (a new attempt from the same start sequence).
    void rewind(int position) { position_ = position < position_ ? position : position_; }
    int position() const { return position_; }
    int capacity() const { return model_.hparams().n_text_ctx; }

    // Runs `tokens` (at least one) at the next positions and returns the logits after the last
    // of them, in the decoder's own buffer: valid until the next step, free to be changed in
    // place. Errors: a step past capacity() (Kind::BadArgument), and logits that are not all
    // finite (Kind::Corrupt: the model's weights are damaged), which must never reach a sort or
    // a comparison.
    Result<std::span<float>> step(std::span<const int> tokens);

  private:
    const WhisperModel& model_;
    ThreadPool& pool_;
    int audioPositions_;
    int position_ = 0;
    // Per layer, head-major (see toHeadMajor): heads x audio positions x 64, as IEEE halves:
    // every step reads all of them, so halves halve that traffic and the memory (a quarter of a
    // gigabyte for the largest models). The logits stay within the reference tests' tolerance.
    std::vector<std::vector<uint16_t>> crossKeys_, crossValues_;
    std::vector<float> staging_, headMajor_; // audio x d, on their way into the above
    // Per layer, head-major: heads x text context x 64.
    std::vector<std::vector<float>> keys_, values_;
    std::vector<float> x_, norm_, attention_, hidden_; // tokens of one step x d (x 4)
    std::vector<float> logits_;
};

} // namespace vesk::whisper
