#pragma once

#include "whisper/DecodingOptions.h"
#include "whisper/ModelCatalog.h"
#include "whisper/Result.h"
#include "whisper/WhisperPipeline.h"

#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vesk {

// What the Whisper transcriber asks of the engine: fetch a model, load it, run it on samples.
// Every call but the constants blocks and is made off the main thread.
class WhisperEngine {
  public:
    // A loaded model. Several recognitions may run on it at once.
    class Pipeline {
      public:
        virtual ~Pipeline() = default;
        // 16 kHz mono samples in, segments in order out.
        virtual whisper::Result<std::vector<whisper::SegmentResult>>
        transcribe(std::span<const float> samples,
                   const whisper::DecodingOptions& options) const = 0;
    };

    virtual ~WhisperEngine() = default;

    // Downloads the model from the hub into its folder under `base` (see WhisperModelFolder)
    // and returns that folder. `progress` receives the fraction done, 0 to 1, never decreasing;
    // `cancelled` is polled and stops the transfer when it turns true.
    virtual whisper::Result<QString> download(const QString& model, const QString& base,
                                              const std::function<void(double)>& progress,
                                              const std::function<bool()>& cancelled) = 0;
    // Loads the model from its folder.
    virtual whisper::Result<std::shared_ptr<const Pipeline>> load(const QString& model,
                                                                  const QString& folder) = 0;

    // The most tokens decoded per window, used as the sample length of dictations.
    virtual int maximumTokenContext() const = 0;
    // The default model, the supported ones and those too large for this machine.
    virtual whisper::RecommendedModels recommendedModels() const = 0;
};

} // namespace vesk
