#pragma once

#include "stt/WhisperEngine.h"
#include "stt/WhisperModelFolder.h"

#include <QDir>
#include <QFile>
#include <optional>

namespace vesk {

// A Whisper engine whose download, load and recognition results a test sets. A successful
// download installs a manifest in the model folder, as the real one does.
class FakeWhisperEngine final : public WhisperEngine {
  public:
    std::vector<double> progressSteps{0.25, 0.75, 1.0};
    // Called after each progress report while the download still runs, so a test can look at
    // what the reports did in between.
    std::function<void(double)> afterProgress;
    std::optional<whisper::Error> downloadError;
    std::optional<whisper::Error> loadError;
    std::vector<whisper::SegmentResult> segments;
    std::optional<whisper::Error> recognitionError;
    whisper::RecommendedModels recommended{"ggml-base", {"ggml-tiny", "ggml-base"}, {}};

    int downloads = 0;
    int loads = 0;
    std::vector<whisper::DecodingOptions> recognitions; // the options of each, in order

    whisper::Result<QString> download(const QString& model, const QString& base,
                                      const std::function<void(double)>& progress,
                                      const std::function<bool()>&) override {
        ++downloads;
        for (const double fraction : progressSteps) {
            progress(fraction);
            if (afterProgress)
                afterProgress(fraction);
        }
        if (downloadError)
            return *downloadError;
        const QString folder = WhisperModelFolder::path(base, model);
        QDir().mkpath(folder);
        QFile manifest(folder + "/model.json");
        manifest.open(QIODevice::WriteOnly);
        return folder;
    }

    whisper::Result<std::shared_ptr<const Pipeline>> load(const QString&, const QString&) override {
        ++loads;
        if (loadError)
            return *loadError;
        return std::shared_ptr<const Pipeline>(std::make_shared<FakePipeline>(*this));
    }

    int maximumTokenContext() const override { return 224; }
    whisper::RecommendedModels recommendedModels() const override { return recommended; }

  private:
    class FakePipeline final : public Pipeline {
      public:
        explicit FakePipeline(FakeWhisperEngine& engine) : engine_(engine) {}
        whisper::Result<std::vector<whisper::SegmentResult>>
        transcribe(std::span<const float>, const whisper::DecodingOptions& options) const override {
            engine_.recognitions.push_back(options);
            if (engine_.recognitionError)
                return *engine_.recognitionError;
            return engine_.segments;
        }

      private:
        FakeWhisperEngine& engine_;
    };
};

} // namespace vesk
