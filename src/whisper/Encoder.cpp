#include "whisper/Encoder.h"

#include "whisper/Layers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace whisper {

namespace {

constexpr int64_t kHead = 64;

// Column matrix of a kernel-3 convolution with padding 1: row t holds, for every input channel
// c, the inputs at t*stride-1, t*stride, t*stride+1 (taps fastest), zero outside [0, length).
// `input(c, i)` reads the input.
template <typename Input>
void columns(int64_t outputs, int64_t channels, int64_t stride, int64_t length, Input input,
             float* col, ThreadPool& pool) {
    pool.parallelFor(
        outputs,
        [&](int64_t first, int64_t last) {
            for (int64_t t = first; t < last; ++t) {
                float* row = col + t * channels * 3;
                for (int64_t c = 0; c < channels; ++c) {
                    for (int64_t tap = 0; tap < 3; ++tap) {
                        const int64_t i = t * stride + tap - 1;
                        row[c * 3 + tap] = (i >= 0 && i < length) ? input(c, i) : 0.0f;
                    }
                }
            }
        },
        16);
}

} // namespace

void attend(const float* q, int64_t queries, const float* k, const float* v, int64_t keys,
            int64_t d, bool causal, float* out, ThreadPool& pool) {
    const int64_t heads = d / kHead;
    const float scale = 1.0f / std::sqrt(static_cast<float>(kHead));
    pool.parallelFor(heads, [&](int64_t first, int64_t last) {
        thread_local std::vector<float> scores;
        scores.resize(static_cast<std::size_t>(queries * keys));
        for (int64_t h = first; h < last; ++h) {
            sgemm(true, queries, keys, kHead, scale, q + h * kHead, d, k + h * kHead, d, 0.0f,
                  scores.data(), keys);
            for (int64_t i = 0; i < queries; ++i) {
                float* row = scores.data() + i * keys;
                if (causal) {
                    // Query i sits at position keys - queries + i and sees up to itself.
                    for (int64_t j = keys - queries + i + 1; j < keys; ++j)
                        row[j] = -std::numeric_limits<float>::infinity();
                }
                softmaxRow(row, keys);
            }
            sgemm(false, queries, kHead, keys, 1.0f, scores.data(), keys, v + h * kHead, d, 0.0f,
                  out + h * kHead, d);
        }
    });
}

std::optional<std::vector<float>> Encoder::encode(const WhisperModel& model, const LogMel& mel,
                                                  int64_t firstFrame, int positions,
                                                  ThreadPool& pool, const CancelCheck& cancelled) {
    const Hyperparameters& h = model.hparams();
    const int64_t d = h.n_audio_state;
    const int64_t mels = h.n_mels;
    const int64_t frames = 2 * int64_t(positions);
    const int64_t n = positions;
    float floor = std::numeric_limits<float>::infinity();
    for (float value : mel.data)
        floor = std::min(floor, value);

    // conv1 over the window's frames, then GELU.
    std::vector<float> col(static_cast<std::size_t>(frames * mels * 3));
    columns(
        frames, mels, 1, frames,
        [&](int64_t c, int64_t i) {
            const int64_t frame = firstFrame + i;
            return frame < mel.n_frames
                       ? mel.at(static_cast<int32_t>(c), static_cast<int32_t>(frame))
                       : floor;
        },
        col.data(), pool);
    std::vector<float> h1(static_cast<std::size_t>(frames * d));
    linear(model.conv1, model.conv1Bias, col.data(), frames, h1.data(), pool);
    gelu(h1.data(), frames * d, pool);

    // conv2 with stride 2, GELU, positions.
    col.assign(static_cast<std::size_t>(n * d * 3), 0.0f);
    columns(
        n, d, 2, frames,
        [&](int64_t c, int64_t i) { return h1[static_cast<std::size_t>(i * d + c)]; }, col.data(),
        pool);
    std::vector<float> x(static_cast<std::size_t>(n * d));
    linear(model.conv2, model.conv2Bias, col.data(), n, x.data(), pool);
    gelu(x.data(), n * d, pool);
    for (int64_t i = 0; i < n * d; ++i)
        x[static_cast<std::size_t>(i)] += model.encoderPositions[static_cast<std::size_t>(i)];
    std::vector<float>().swap(col);
    std::vector<float>().swap(h1);

    std::vector<float> norm(x.size()), q(x.size()), k(x.size()), v(x.size()), a(x.size());
    std::vector<float> hidden(static_cast<std::size_t>(n * 4 * d));
    for (const Block& block : model.encoderBlocks) {
        if (cancelled && cancelled())
            return std::nullopt;
        layerNorm(block.attnLn, x.data(), n, d, norm.data(), pool);
        linear(block.attn.query, block.attn.queryBias, norm.data(), n, q.data(), pool);
        linear(block.attn.key, {}, norm.data(), n, k.data(), pool);
        linear(block.attn.value, block.attn.valueBias, norm.data(), n, v.data(), pool);
        attend(q.data(), n, k.data(), v.data(), n, d, false, a.data(), pool);
        linear(block.attn.out, block.attn.outBias, a.data(), n, q.data(), pool);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += q[i];

        layerNorm(block.mlpLn, x.data(), n, d, norm.data(), pool);
        linear(block.mlp0, block.mlp0Bias, norm.data(), n, hidden.data(), pool);
        gelu(hidden.data(), n * 4 * d, pool);
        linear(block.mlp2, block.mlp2Bias, hidden.data(), n, q.data(), pool);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += q[i];
    }
    layerNorm(model.encoderLnPost, x.data(), n, d, norm.data(), pool);
    return norm;
}

} // namespace whisper
