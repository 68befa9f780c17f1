#pragma once

#include "whisper/Result.h"
#include "whisper/TensorType.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk::whisper {

// The eleven header integers, in file order.
struct Hyperparameters {
    int32_t n_vocab = 0;
    int32_t n_audio_ctx = 0;
    int32_t n_audio_state = 0;
    int32_t n_audio_head = 0;
    int32_t n_audio_layer = 0;
    int32_t n_text_ctx = 0;
    int32_t n_text_state = 0;
    int32_t n_text_head = 0;
    int32_t n_text_layer = 0;
    int32_t n_mels = 0;
    int32_t ftype = 0; // file-wide storage type; % 1000 is the type, the rest a version stamp
};

// Mel filter bank: n_mel rows of n_fft (201) weights, row-major.
struct MelFilters {
    int32_t n_mel = 0;
    int32_t n_fft = 0;
    std::vector<float> data;
    const float* row(int32_t mel) const { return data.data() + size_t(mel) * size_t(n_fft); }
};

// One tensor as stored: ne[0] is the fastest-running (row) dimension, unused dimensions are 1.
// `data` points into the memory-mapped file (not aligned beyond 1 byte) and lives as long as
// the ModelFile.
struct TensorView {
    std::string name;
    TensorType type = TensorType::F32;
    int32_t n_dims = 0;
    std::array<int64_t, 4> ne{1, 1, 1, 1};
    const std::byte* data = nullptr;
    uint64_t bytes = 0;

    int64_t elements() const { return ne[0] * ne[1] * ne[2] * ne[3]; }
    int64_t rows() const { return ne[1] * ne[2] * ne[3]; } // rows of ne[0] values
    uint64_t bytesPerRow() const { return rows() > 0 ? bytes / uint64_t(rows()) : 0; }
    const std::byte* rowData(int64_t row) const { return data + uint64_t(row) * bytesPerRow(); }
};

// A Whisper model in the ggml file format, validated and memory-mapped read-only (weights are
// not copied). Every tensor the model needs is present with the shape the hyperparameters give;
// the engine can index tensors without further checks.
class ModelFile {
  public:
    static Result<std::shared_ptr<const ModelFile>> open(const std::filesystem::path& path);
    // Parses bytes already in memory (tests, fuzzing). The bytes are copied.
    static Result<std::shared_ptr<const ModelFile>> fromBytes(std::span<const std::byte> bytes);

    ~ModelFile();
    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;

    const Hyperparameters& hparams() const { return hparams_; }
    const MelFilters& melFilters() const { return mel_; }
    // Token bytes, index = token id, for the tokens the file lists (at most n_vocab; the special
    // tokens after them are usually absent). Raw bytes: a token may end inside a UTF-8 sequence.
    const std::vector<std::string>& vocabulary() const { return vocab_; }
    const std::vector<TensorView>& tensors() const { return tensors_; }
    // nullptr when no tensor has that name.
    const TensorView* find(std::string_view name) const;
    // A tensor the validation guarantees (any expected name); throws std::out_of_range otherwise.
    const TensorView& tensor(std::string_view name) const;
    // ftype % 1000 as a type; the weight matrices mostly use it.
    TensorType weightType() const { return weightType_; }
    uint64_t fileBytes() const { return size_; }

    // Kind of vocabulary by its size.
    bool isMultilingual() const { return hparams_.n_vocab >= 51865; }

  private:
    struct Mapping;
    ModelFile() = default;
    static Result<std::shared_ptr<const ModelFile>> parse(std::unique_ptr<Mapping> mapping);

    std::unique_ptr<Mapping> mapping_;
    uint64_t size_ = 0;
    Hyperparameters hparams_;
    MelFilters mel_;
    std::vector<std::string> vocab_;
    std::vector<TensorView> tensors_;
    std::unordered_map<std::string, size_t> index_;
    TensorType weightType_ = TensorType::F32;
};

} // namespace vesk::whisper
