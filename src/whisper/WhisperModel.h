#pragma once

#include "whisper/ModelFile.h"
#include "whisper/Result.h"
#include "whisper/Vocabulary.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace vesk::whisper {

// A weight matrix kept where the model file maps it: `rows` rows of `cols` stored values.
struct Weight {
    TensorType type = TensorType::F32;
    int64_t rows = 0;
    int64_t cols = 0;
    uint64_t rowBytes = 0;
    const std::byte* data = nullptr;
    const std::byte* row(int64_t r) const { return data + static_cast<uint64_t>(r) * rowBytes; }
};

struct Norm {
    std::vector<float> weight, bias;
};

struct Attention {
    Weight query, key, value, out;
    std::vector<float> queryBias, valueBias, outBias;
};

struct Block {
    Norm attnLn;
    Attention attn;
    Norm crossLn;    // decoder only
    Attention cross; // decoder only
    Norm mlpLn;
    Weight mlp0, mlp2;
    std::vector<float> mlp0Bias, mlp2Bias;
};

// A loaded model: the mapped file, its token table, and every tensor resolved for inference.
// Large matrices stay in the file's own type; small vectors (biases, norms, positions) are
// converted to floats once.
class WhisperModel {
  public:
    static Result<std::shared_ptr<const WhisperModel>> load(const std::filesystem::path& path);
    static Result<std::shared_ptr<const WhisperModel>>
    fromFile(std::shared_ptr<const ModelFile> file);

    const Hyperparameters& hparams() const { return file_->hparams(); }
    const ModelFile& file() const { return *file_; }
    const Vocabulary& vocabulary() const { return vocabulary_; }

    // Convolutions as matrices over (input channel, kernel tap) with the tap fastest.
    Weight conv1, conv2;
    std::vector<float> conv1Bias, conv2Bias;
    std::vector<float> encoderPositions; // n_audio_ctx x n_audio_state
    std::vector<Block> encoderBlocks;
    Norm encoderLnPost;

    Weight tokenEmbedding;               // n_vocab x n_text_state, also the output projection
    std::vector<float> decoderPositions; // n_text_ctx x n_text_state
    std::vector<Block> decoderBlocks;
    Norm decoderLn;

  private:
    WhisperModel(std::shared_ptr<const ModelFile> file, Vocabulary vocabulary);

    std::shared_ptr<const ModelFile> file_;
    Vocabulary vocabulary_;
};

} // namespace vesk::whisper
