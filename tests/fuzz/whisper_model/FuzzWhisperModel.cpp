// Feeds arbitrary bytes to the model file reader. A file it accepts must be safe to use as the
// engine uses it: every tensor's first and last rows are dequantized, every token is read. A file
// the model class also accepts runs one decoder step, whose logits must be finite or refused.
// Seeds in corpus/ are tiny models from tests/fixtures/whisper/make_model.py --preset micro; the
// smallest model the model class runs is generated at build time into seeds/ (its token
// embedding makes it too large to commit, and larger than libFuzzer's default input limit, which
// options raises).
#include "whisper/Decoder.h"
#include "whisper/Dequantize.h"
#include "whisper/ModelFile.h"
#include "whisper/TokenSampler.h"
#include "whisper/WhisperModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void runOneStep(const std::shared_ptr<const vesk::whisper::ModelFile>& file) {
    auto model = vesk::whisper::WhisperModel::fromFile(file);
    if (!model) {
        if (model.error().message.empty())
            __builtin_trap();
        return;
    }
    const vesk::whisper::WhisperModel& m = *model.value();
    const int positions = std::min(m.hparams().n_audio_ctx, 4);
    vesk::whisper::ThreadPool pool(1);
    vesk::whisper::Decoder decoder(m, positions, pool);
    const std::vector<float> encoded(static_cast<std::size_t>(positions) *
                                         static_cast<std::size_t>(m.hparams().n_text_state),
                                     0.5f);
    decoder.listen(encoded);
    const int start = m.vocabulary().special().sot;
    const auto logits = decoder.step(std::span<const int>(&start, 1));
    if (!logits) {
        if (logits.error().message.empty())
            __builtin_trap();
        return;
    }
    for (float logit : logits.value()) {
        if (!std::isfinite(logit))
            __builtin_trap();
    }
    vesk::whisper::TokenSampler sampler(1.0, 5, 0);
    if (sampler.sample(logits.value()).token < 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto model =
        vesk::whisper::ModelFile::fromBytes(std::span(reinterpret_cast<const std::byte*>(data), size));
    if (!model) {
        if (model.error().message.empty())
            __builtin_trap();
        return 0;
    }
    const vesk::whisper::ModelFile& file = *model.value();
    size_t tokenBytes = 0;
    for (const auto& token : file.vocabulary())
        tokenBytes += token.size();
    const auto& mel = file.melFilters();
    volatile float sink = mel.row(mel.n_mel - 1)[mel.n_fft - 1] + float(tokenBytes);
    std::vector<float> row;
    for (const auto& t : file.tensors()) {
        row.resize(size_t(t.ne[0]));
        vesk::whisper::dequantizeRow(t.type, t.rowData(0), row.data(), t.ne[0]);
        vesk::whisper::dequantizeRow(t.type, t.rowData(t.rows() - 1), row.data(), t.ne[0]);
        sink = sink + row.back();
    }
    (void)sink;
    runOneStep(model.value());
    return 0;
}
