/*
 * Turns one window of mel frames into encoder activations. Two convolutions, each done as
 * gathering columns and then a matrix product, bring 2 x positions frames down to one row per
 * position; position embeddings are added, and the transformer blocks then update x in place. The
 * result is left in norm_, and the next encode overwrites it along with the other buffers, which
 * the constructor sizes once.
 */
#include "whisper/Encoder.h"

#include "whisper/Attention.h"
#include "whisper/Layers.h"

#include <algorithm>
#include <limits>

namespace vesk::whisper {

Encoder::Encoder(const WhisperModel& model, int positions, ThreadPool& pool)
    : model_(model), pool_(pool), positions_(positions) {
    const Hyperparameters& h = model.hparams();
    const auto n = static_cast<std::size_t>(positions);
    const auto d = static_cast<std::size_t>(h.n_audio_state);
    const auto mels = static_cast<std::size_t>(h.n_mels);
    convolved_.resize(2 * n * d);
    for (std::vector<float>* buffer : {&x_, &norm_, &q_, &k_, &v_, &attention_})
        buffer->resize(n * d);
    // Shared by three uses that never overlap in time: the MLP's inner layer and the columns of
    // each convolution, three frames wide. With 1500 positions, width 384 and 80 mels they need
    // 2304000, 720000 and 1728000 floats, so the largest wins.
    hidden_.resize(std::max({n * 4 * d, 2 * n * mels * 3, n * d * 3}));
}

Result<void> Encoder::encode(const LogMel& mel, int64_t firstFrame, const CancelCheck& cancelled) {
    const Hyperparameters& h = model_.hparams();
    const int64_t d = h.n_audio_state;
    const int64_t n = positions_;
    const int64_t frames = 2 * n;
    float floor = std::numeric_limits<float>::infinity();
    // The minimum is taken over the whole recording rather than this window, so every window of it
    // gets the same floor.
    for (float value : mel.data)
        floor = std::min(floor, value);

    // conv1 over the window's frames, then GELU.
    float* columns = hidden_.data();
    // The mel data keeps all frames of one band together, so adding firstFrame moves along time
    // and neighbouring frames are 1 value apart.
    convolutionColumns({mel.data.data() + firstFrame, h.n_mels, mel.n_frames, 1, frames,
                        mel.n_frames - firstFrame, floor},
                       frames, 1, columns, pool_);
    linear(model_.conv1, model_.conv1Bias, columns, frames, convolved_.data(), pool_);
    gelu(convolved_.data(), frames * d, pool_);

    // conv2 with stride 2, GELU, positions.
    convolutionColumns({convolved_.data(), d, 1, d, frames, frames, 0.0f}, n, 2, columns, pool_);
    float* x = x_.data();
    // The columns of conv2 were gathered from convolved_ into hidden_, so the activations of conv1
    // are no longer needed once this product is done.
    linear(model_.conv2, model_.conv2Bias, columns, n, x, pool_);
    gelu(x, n * d, pool_);
    addTo(x, model_.encoderPositions.data(), n * d, pool_);

    float* norm = norm_.data();
    for (const Block& block : model_.encoderBlocks) {
        // Tested once per block, so a cancellation waits for at most the block in progress; an
        // empty callback never cancels.
        if (cancelled && cancelled())
            return Error{Error::Kind::Cancelled, "transcription cancelled"};
        layerNorm(block.attnLn, x, n, d, norm, pool_);
        linear(block.attn.query, block.attn.queryBias, norm, n, q_.data(), pool_);
        linear(block.attn.key, {}, norm, n, k_.data(), pool_);
        linear(block.attn.value, block.attn.valueBias, norm, n, v_.data(), pool_);
        // Not causal: every position attends to the whole window, before and after itself.
        attend(q_.data(), n, HeadRows::rowMajor(k_.data(), d), HeadRows::rowMajor(v_.data(), d), n,
               d, false, attention_.data(), pool_);
        linear(block.attn.out, block.attn.outBias, attention_.data(), n, x, pool_, Output::Add);

        layerNorm(block.mlpLn, x, n, d, norm, pool_);
        linear(block.mlp0, block.mlp0Bias, norm, n, hidden_.data(), pool_, Output::Gelu);
        linear(block.mlp2, block.mlp2Bias, hidden_.data(), n, x, pool_, Output::Add);
    }
    layerNorm(model_.encoderLnPost, x, n, d, norm, pool_);
    return {};
}

} // namespace vesk::whisper
