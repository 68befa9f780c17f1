#pragma once

#include "platform/Scheduler.h"
#include "stt/WhisperDecoding.h"
#include "stt/WhisperEngine.h"
#include "stt/WhisperError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vesk {

// Keeps the chosen Whisper model ready for dictations: downloads it once, loads it when a
// dictation needs it (callers that arrive meanwhile wait and are all answered by the one load,
// in order), keeps it in memory between dictations and unloads it 300 seconds after the start
// of the last recognition. All state lives on the main thread; download, load and recognition
// run on the executor and report back through queued calls.
class WhisperTranscriber : public QObject, public WhisperDecoding {
    Q_OBJECT
  public:
    // The lifecycle shown by the Whisper card.
    struct State {
        enum class Kind { notInstalled, downloading, loading, ready, failed };
        Kind kind = Kind::notInstalled;
        double fraction = 0; // downloading: 0 to 1
        QString description; // failed: the error's text

        static State notInstalled() { return {Kind::notInstalled}; }
        static State downloading(double fraction) { return {Kind::downloading, fraction}; }
        static State loading() { return {Kind::loading}; }
        static State ready() { return {Kind::ready}; }
        static State failed(const QString& description) { return {Kind::failed, 0, description}; }
        friend bool operator==(const State&, const State&) = default;
    };

    // The loaded model, or why it could not be made ready.
    using Preparation = std::variant<std::shared_ptr<const WhisperEngine::Pipeline>, WhisperError>;
    // Text of a recognition, or why there is none.
    using TextOutcome = std::variant<QString, WhisperError>;
    // Runs a job off the main thread.
    using Executor = std::function<void(std::function<void()>)>;

    static constexpr std::chrono::seconds kIdleUnloadDelay{300};

    // `modelName` reads the chosen model (the whisperModel setting) each time it is needed;
    // models live under `supportDirectory`. The default executor is Qt's global thread pool.
    WhisperTranscriber(std::shared_ptr<WhisperEngine> engine, Scheduler& scheduler,
                       QString supportDirectory, std::function<QString()> modelName,
                       Executor executor = {}, QObject* parent = nullptr);
    ~WhisperTranscriber() override;

    const State& state() const { return state_; }
    bool isLoaded() const { return pipe_ != nullptr; }
    bool isPreparing() const { return preparing_; }

    // Starts making the chosen model ready (download when missing, then load); returns at once.
    // Does nothing while a preparation runs.
    void prepare() override;
    bool isReady() const override { return pipe_ != nullptr; }
    // Drops the loaded model.
    void unload();

    // WhisperDecoding: recognises the file with the loaded model, loading it first when it is
    // on disk. The failure of a missing model comes at once; `nothingRecognised` marks
    // WhisperError::empty.
    int maximumTokenContext() const override;
    void decode(const QString& filePath, const whisper::DecodingOptions& options,
                std::function<void(const Outcome&)> completion) override;

    // The same recognition, text only. The completion runs on the main thread, except for
    // WhisperError::notInstalled, which comes before this returns.
    void transcribe(const QString& filePath, const whisper::DecodingOptions& options,
                    std::function<void(const TextOutcome&)> completion);

    bool isModelOnDisk(const QString& modelName) const;

    // "es-CO" -> "es", "en_US" -> "en", "EN" -> "en"; nothing for "" or "-".
    static std::optional<QString> whisperCode(const QString& localeIdentifier);
    // The models offered for download: the engine's supported list minus the disabled ones, in
    // order; the default alone when that leaves nothing.
    static QStringList supportedModels(const whisper::RecommendedModels& recommended);
    QStringList supportedModels() const;

  signals:
    void stateChanged(const vesk::WhisperTranscriber::State& state);

  private:
    struct Recognised {
        QString text;
        std::optional<QString> language;
    };
    using Recognition = std::variant<Recognised, WhisperError>;

    void setState(const State& state);
    void finishPreparing(const Preparation& result);
    void scheduleIdleUnload();
    // Calls `use` with the loaded model (at once, or after the preparation it starts), or
    // answers WhisperError::notInstalled at once.
    void withPipeline(std::function<void(const Preparation&)> use);
    // Recognises on the executor; `done` runs on the main thread.
    void recognise(std::shared_ptr<const WhisperEngine::Pipeline> pipe, const QString& filePath,
                   const whisper::DecodingOptions& options,
                   std::function<void(const Recognition&)> done);

    std::shared_ptr<WhisperEngine> engine_;
    Scheduler& scheduler_;
    QString supportDirectory_;
    std::function<QString()> modelName_;
    Executor executor_;

    State state_;
    std::shared_ptr<const WhisperEngine::Pipeline> pipe_;
    bool preparing_ = false;
    std::vector<std::function<void(const Preparation&)>> pending_;
    Scheduler::TaskId idleUnload_ = Scheduler::kNoTask;
    // Set when the transcriber goes away: stops a running download.
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace vesk
