#pragma once

#include "stt/WhisperEngine.h"

namespace vesk {

// The Whisper engine of src/whisper: the hub download, the ggml model loader and its pipeline.
class LocalWhisperEngine final : public WhisperEngine {
  public:
    whisper::Result<QString> download(const QString& model, const QString& base,
                                      const std::function<void(double)>& progress,
                                      const std::function<bool()>& cancelled) override;
    whisper::Result<std::shared_ptr<const Pipeline>> load(const QString& model,
                                                          const QString& folder) override;
    int maximumTokenContext() const override;
    whisper::RecommendedModels recommendedModels() const override;
};

} // namespace vesk
