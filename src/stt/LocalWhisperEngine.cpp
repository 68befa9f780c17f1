/*
 * Adapts the whisper library to the WhisperEngine interface, turning Qt strings into standard
 * strings and paths on the way in and back on the way out. download() returns the model's folder;
 * load() locates the model file in such a folder and wraps the loaded pipeline in a LocalPipeline.
 * Errors from the library are passed on to the caller.
 */
#include "stt/LocalWhisperEngine.h"

#include "whisper/ModelDownload.h"
#include "whisper/ModelLayout.h"

#include <QFile>

namespace vesk {

namespace {

// encodeName() gives the bytes the file system uses for names, and download() reverses it with
// decodeName(). The two must stay a pair, or folders with non-ASCII letters could come back under
// another name.
std::filesystem::path localPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

class LocalPipeline final : public WhisperEngine::Pipeline {
  public:
    explicit LocalPipeline(std::shared_ptr<const whisper::WhisperPipeline> pipeline)
        : pipeline_(std::move(pipeline)) {}

    whisper::Result<std::vector<whisper::SegmentResult>>
    transcribe(std::span<const float> samples,
               const whisper::DecodingOptions& options) const override {
        return pipeline_->transcribe(samples, options);
    }

  private:
    // Shared ownership keeps the loaded model alive for as long as a holder of this object may
    // still transcribe with it.
    std::shared_ptr<const whisper::WhisperPipeline> pipeline_;
};

} // namespace

whisper::Result<QString> LocalWhisperEngine::download(const QString& model, const QString& base,
                                                      const std::function<void(double)>& progress,
                                                      const std::function<bool()>& cancelled) {
    whisper::DownloadRequest request;
    request.model = model.toStdString();
    request.base = localPath(base);
    request.progress = progress;
    request.cancelled = cancelled;
    auto folder = whisper::downloadModel(request);
    if (!folder)
        return folder.error();
    return QFile::decodeName(folder->c_str());
}

whisper::Result<std::shared_ptr<const WhisperEngine::Pipeline>>
LocalWhisperEngine::load(const QString& model, const QString& folder) {
    auto pipeline =
        whisper::WhisperPipeline::load(whisper::modelFile(localPath(folder), model.toStdString()));
    if (!pipeline)
        return pipeline.error();
    return std::shared_ptr<const Pipeline>(
        std::make_shared<LocalPipeline>(std::move(pipeline.value())));
}

int LocalWhisperEngine::maximumTokenContext() const {
    return whisper::kMaxTokenContext;
}

whisper::RecommendedModels LocalWhisperEngine::recommendedModels() const {
    return whisper::recommendedModels();
}

} // namespace vesk
