#include "whisper/Decoder.h"

#include "whisper/Encoder.h"
#include "whisper/Layers.h"
#include "whisper/RowKernels.h"

namespace whisper {

Decoder::Decoder(const WhisperModel& model, const std::vector<float>& encoded, int audioPositions,
                 ThreadPool& pool)
    : model_(model), pool_(pool), audioPositions_(audioPositions) {
    const Hyperparameters& h = model.hparams();
    const auto d = static_cast<std::size_t>(h.n_text_state);
    for (const Block& block : model.decoderBlocks) {
        std::vector<float> k(static_cast<std::size_t>(audioPositions) * d);
        std::vector<float> v(k.size());
        linear(block.cross.key, {}, encoded.data(), audioPositions, k.data(), pool);
        linear(block.cross.value, block.cross.valueBias, encoded.data(), audioPositions, v.data(),
               pool);
        crossKeys_.push_back(std::move(k));
        crossValues_.push_back(std::move(v));
        keys_.emplace_back(static_cast<std::size_t>(h.n_text_ctx) * d);
        values_.emplace_back(static_cast<std::size_t>(h.n_text_ctx) * d);
    }
    logits_.resize(static_cast<std::size_t>(h.n_vocab));
}

const std::vector<float>& Decoder::step(std::span<const int> tokens) {
    const Hyperparameters& h = model_.hparams();
    const int64_t d = h.n_text_state;
    const auto n = static_cast<int64_t>(tokens.size());
    const int64_t start = position_;
    const std::size_t size = static_cast<std::size_t>(n * d);

    std::vector<float> x(size), norm(size), q(size), a(size), hidden(size * 4);
    for (int64_t i = 0; i < n; ++i) {
        float* row = x.data() + i * d;
        rowToFloat(model_.tokenEmbedding.type,
                   model_.tokenEmbedding.row(tokens[static_cast<std::size_t>(i)]), row, d);
        const float* position = model_.decoderPositions.data() + (start + i) * d;
        for (int64_t j = 0; j < d; ++j)
            row[j] += position[j];
    }

    for (std::size_t layer = 0; layer < model_.decoderBlocks.size(); ++layer) {
        const Block& block = model_.decoderBlocks[layer];
        float* keys = keys_[layer].data();
        float* values = values_[layer].data();

        layerNorm(block.attnLn, x.data(), n, d, norm.data(), pool_);
        linear(block.attn.query, block.attn.queryBias, norm.data(), n, q.data(), pool_);
        linear(block.attn.key, {}, norm.data(), n, keys + start * d, pool_);
        linear(block.attn.value, block.attn.valueBias, norm.data(), n, values + start * d, pool_);
        attend(q.data(), n, keys, values, start + n, d, true, a.data(), pool_);
        linear(block.attn.out, block.attn.outBias, a.data(), n, q.data(), pool_);
        for (std::size_t i = 0; i < size; ++i)
            x[i] += q[i];

        layerNorm(block.crossLn, x.data(), n, d, norm.data(), pool_);
        linear(block.cross.query, block.cross.queryBias, norm.data(), n, q.data(), pool_);
        attend(q.data(), n, crossKeys_[layer].data(), crossValues_[layer].data(), audioPositions_,
               d, false, a.data(), pool_);
        linear(block.cross.out, block.cross.outBias, a.data(), n, q.data(), pool_);
        for (std::size_t i = 0; i < size; ++i)
            x[i] += q[i];

        layerNorm(block.mlpLn, x.data(), n, d, norm.data(), pool_);
        linear(block.mlp0, block.mlp0Bias, norm.data(), n, hidden.data(), pool_);
        gelu(hidden.data(), n * 4 * d, pool_);
        linear(block.mlp2, block.mlp2Bias, hidden.data(), n, q.data(), pool_);
        for (std::size_t i = 0; i < size; ++i)
            x[i] += q[i];
    }
    position_ += static_cast<int>(n);

    layerNorm(model_.decoderLn, x.data() + (n - 1) * d, 1, d, norm.data(), pool_);
    linear(model_.tokenEmbedding, {}, norm.data(), 1, logits_.data(), pool_);
    return logits_;
}

} // namespace whisper
