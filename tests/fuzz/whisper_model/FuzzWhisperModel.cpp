// Feeds arbitrary bytes to the model file reader. A file it accepts must be safe to use as the
// engine uses it: every tensor's first and last rows are dequantized, every token is read.
// Seeds in corpus/ are tiny models from tests/fixtures/whisper/make_model.py --preset micro.
#include "whisper/Dequantize.h"
#include "whisper/ModelFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto model =
        whisper::ModelFile::fromBytes(std::span(reinterpret_cast<const std::byte*>(data), size));
    if (!model) {
        if (model.error().message.empty())
            __builtin_trap();
        return 0;
    }
    const whisper::ModelFile& file = *model.value();
    size_t tokenBytes = 0;
    for (const auto& token : file.vocabulary())
        tokenBytes += token.size();
    const auto& mel = file.melFilters();
    volatile float sink = mel.row(mel.n_mel - 1)[mel.n_fft - 1] + float(tokenBytes);
    std::vector<float> row;
    for (const auto& t : file.tensors()) {
        row.resize(size_t(t.ne[0]));
        whisper::dequantizeRow(t.type, t.rowData(0), row.data(), t.ne[0]);
        whisper::dequantizeRow(t.type, t.rowData(t.rows() - 1), row.data(), t.ne[0]);
        sink = sink + row.back();
    }
    (void)sink;
    return 0;
}
