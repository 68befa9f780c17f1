/*
 * Turns hyperparameters into a flat list of tensor names and shapes, written in the order encoder,
 * then decoder. Four small helpers append to one shared vector, and attention and the feed-forward
 * part are built from the linear and norm helpers. Names are the block prefix plus fixed suffixes,
 * so a changed prefix renames everything below it.
 */
#include "whisper/TensorNames.h"

namespace vesk::whisper {
namespace {

// The weight has `in` as its fastest dimension, so it is stored as out_ rows of `in` values; the
// bias has one value per output.
void addLinear(std::vector<ExpectedTensor>& out, const std::string& name, int64_t in, int64_t out_,
               bool bias = true) {
    out.push_back({name + ".weight", {in, out_}, {}});
    if (bias)
        out.push_back({name + ".bias", {out_}, {}});
}

void addNorm(std::vector<ExpectedTensor>& out, const std::string& name, int64_t n) {
    out.push_back({name + ".weight", {n}, {}});
    out.push_back({name + ".bias", {n}, {}});
}

void addAttention(std::vector<ExpectedTensor>& out, const std::string& name, int64_t state,
                  int64_t keyState) {
    addLinear(out, name + ".query", state, state);
    // Of the four projections only the key has no bias.
    addLinear(out, name + ".key", keyState, state, false);
    addLinear(out, name + ".value", keyState, state);
    addLinear(out, name + ".out", state, state);
}

void addMlp(std::vector<ExpectedTensor>& out, const std::string& prefix, int64_t state) {
    addNorm(out, prefix + ".mlp_ln", state);
    // The hidden layer is four times as wide: a state of 384 gives weights {384, 1536} and then
    // {1536, 384}.
    addLinear(out, prefix + ".mlp.0", state, 4 * state);
    addLinear(out, prefix + ".mlp.2", 4 * state, state);
}

} // namespace

std::vector<ExpectedTensor> expectedTensors(const Hyperparameters& h) {
    std::vector<ExpectedTensor> out;
    const int64_t a = h.n_audio_state;
    const int64_t t = h.n_text_state;
    out.push_back({"encoder.positional_embedding", {a, h.n_audio_ctx}, {}});
    out.push_back({"encoder.conv1.weight", {3, h.n_mels, a}, {}});
    out.push_back({"encoder.conv1.bias", {a}, {1, a}});
    out.push_back({"encoder.conv2.weight", {3, a, a}, {}});
    out.push_back({"encoder.conv2.bias", {a}, {1, a}});
    for (int32_t i = 0; i < h.n_audio_layer; ++i) {
        const std::string p = "encoder.blocks." + std::to_string(i);
        addNorm(out, p + ".attn_ln", a);
        addAttention(out, p + ".attn", a, a);
        addMlp(out, p, a);
    }
    addNorm(out, "encoder.ln_post", a);

    out.push_back({"decoder.positional_embedding", {t, h.n_text_ctx}, {}});
    out.push_back({"decoder.token_embedding.weight", {t, h.n_vocab}, {}});
    for (int32_t i = 0; i < h.n_text_layer; ++i) {
        const std::string p = "decoder.blocks." + std::to_string(i);
        addNorm(out, p + ".attn_ln", t);
        addAttention(out, p + ".attn", t, t);
        addNorm(out, p + ".cross_attn_ln", t);
        // Queries come from the text state, keys and values from the encoder's output, hence the
        // audio width as key state.
        addAttention(out, p + ".cross_attn", t, a);
        addMlp(out, p, t);
    }
    addNorm(out, "decoder.ln", t);
    return out;
}

} // namespace vesk::whisper
