/*
 * Runs the text decoder incrementally over one window of encoded audio. listen projects the audio
 * into per-layer cross-attention keys and values, so it must come before the first step on a
 * window. step embeds the new tokens, carries them through every layer while adding their own keys
 * and values to the caches, and computes logits for the last token only. position_ ties the calls
 * together: it is both the next token's position and the cache slot its keys and values go to.
 */
#include "whisper/Decoder.h"

#include "whisper/Attention.h"
#include "whisper/Float16.h"
#include "whisper/Layers.h"
#include "whisper/RowKernels.h"
#include "whisper/VectorMath.h"

namespace vesk::whisper {

Decoder::Decoder(const WhisperModel& model, int audioPositions, ThreadPool& pool)
    : model_(model), pool_(pool), audioPositions_(audioPositions) {
    const Hyperparameters& h = model.hparams();
    const auto d = static_cast<std::size_t>(h.n_text_state);
    const std::size_t audio = static_cast<std::size_t>(audioPositions) * d;
    const std::size_t text = static_cast<std::size_t>(h.n_text_ctx) * d;
    for (std::size_t layer = 0; layer < model.decoderBlocks.size(); ++layer) {
        crossKeys_.emplace_back(audio);
        crossValues_.emplace_back(audio);
        keys_.emplace_back(text);
        values_.emplace_back(text);
    }
    // One projection of a whole window fits in each of these two buffers; the keys and values of
    // every layer pass through them in turn.
    staging_.resize(audio);
    headMajor_.resize(audio);
    logits_.resize(static_cast<std::size_t>(h.n_vocab));
}

void Decoder::listen(std::span<const float> encoded) {
    const int64_t d = model_.hparams().n_text_state;
    for (std::size_t layer = 0; layer < model_.decoderBlocks.size(); ++layer) {
        const Block& block = model_.decoderBlocks[layer];
        linear(block.cross.key, {}, encoded.data(), audioPositions_, staging_.data(), pool_);
        toHeadMajor(staging_.data(), audioPositions_, d, audioPositions_, 0, headMajor_.data());
        // The halves must be written before the value projection below, which reuses staging_ and
        // headMajor_.
        floatToHalfRow(headMajor_.data(), crossKeys_[layer].data(), headMajor_.size());
        linear(block.cross.value, block.cross.valueBias, encoded.data(), audioPositions_,
               staging_.data(), pool_);
        toHeadMajor(staging_.data(), audioPositions_, d, audioPositions_, 0, headMajor_.data());
        floatToHalfRow(headMajor_.data(), crossValues_[layer].data(), headMajor_.size());
    }
    // The self-attention caches need no clearing: a step attends only up to its own positions, and
    // those slots are written again before they are read.
    position_ = 0;
}

Result<std::span<float>> Decoder::step(std::span<const int> tokens) {
    const Hyperparameters& h = model_.hparams();
    const int64_t d = h.n_text_state;
    const int64_t context = h.n_text_ctx;
    const auto n = static_cast<int64_t>(tokens.size());
    const int64_t start = position_;
    // Checked before anything is written, so a refused step leaves the caches and position_ as
    // they were. With a context of 448 and 446 tokens run, two more fit and three are refused.
    if (n == 0 || start + n > capacity())
        return Error{Error::Kind::BadArgument, "decoder step past the text context"};
    // Sized by the longest step (the start sequence); later steps reuse the memory.
    const std::size_t size = static_cast<std::size_t>(n * d);
    for (std::vector<float>* buffer : {&x_, &norm_, &attention_})
        buffer->resize(std::max(buffer->size(), size));
    // Four times the width is for the MLP's inner layer; the same memory serves as the 3 x n x d
    // work area of selfAttention and the smaller one of crossAttention.
    hidden_.resize(std::max(hidden_.size(), size * 4));

    float* x = x_.data();
    float* norm = norm_.data();
    float* a = attention_.data();
    for (int64_t i = 0; i < n; ++i) {
        float* row = x + i * d;
        rowToFloat(model_.tokenEmbedding.type,
                   model_.tokenEmbedding.row(tokens[static_cast<std::size_t>(i)]), row, d);
        // Offset by start, so a token gets the same position row however the sequence is split
        // into steps: after 4 tokens, the next one uses row 4.
        const float* position = model_.decoderPositions.data() + (start + i) * d;
        for (int64_t j = 0; j < d; ++j)
            row[j] += position[j];
    }

    // Each sublayer's output projection adds itself to x, the residual stream.
    for (std::size_t layer = 0; layer < model_.decoderBlocks.size(); ++layer) {
        const Block& block = model_.decoderBlocks[layer];
        layerNorm(block.attnLn, x, n, d, norm, pool_);
        selfAttention(block.attn, norm, n, d, start,
                      {keys_[layer].data(), values_[layer].data(), context}, hidden_.data(), a,
                      pool_);
        linear(block.attn.out, block.attn.outBias, a, n, x, pool_, Output::Add);

        layerNorm(block.crossLn, x, n, d, norm, pool_);
        crossAttention(block.cross, norm, n, d,
                       HalfHeadRows::headMajor(crossKeys_[layer].data(), audioPositions_),
                       HalfHeadRows::headMajor(crossValues_[layer].data(), audioPositions_),
                       audioPositions_, hidden_.data(), a, pool_);
        linear(block.cross.out, block.cross.outBias, a, n, x, pool_, Output::Add);

        layerNorm(block.mlpLn, x, n, d, norm, pool_);
        linear(block.mlp0, block.mlp0Bias, norm, n, hidden_.data(), pool_, Output::Gelu);
        linear(block.mlp2, block.mlp2Bias, hidden_.data(), n, x, pool_, Output::Add);
    }
    // Advanced only after the last layer, since every layer stores its keys and values from the
    // same start.
    position_ += static_cast<int>(n);

    // Only the last row is needed to choose the next token, so the earlier rows skip the final
    // norm and the costly product with the whole vocabulary. The token embedding doubles as the
    // output matrix.
    layerNorm(model_.decoderLn, x + (n - 1) * d, 1, d, norm, pool_);
    linear(model_.tokenEmbedding, {}, norm, 1, logits_.data(), pool_);
    if (!allFinite(logits_.data(), static_cast<int64_t>(logits_.size())))
        return Error{Error::Kind::Corrupt,
                     "the model computed values that are not numbers: its weights are damaged"};
    return std::span<float>(logits_);
}

} // namespace vesk::whisper
