#pragma once

#include "platform/SpeechBackend.h"
#include "stt/TranscribeError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vesk {

// Recognises one recording with the machine's on-device recogniser in every configured language
// at once and keeps the most confident transcription. Audio never leaves the machine: every
// request demands on-device recognition, and a language without its offline model is reported
// to the user instead.
class MultiLocaleRecognizer : public QObject {
    Q_OBJECT
  public:
    // One locale's finished transcription.
    struct Candidate {
        QString locale;   // the recogniser's own identifier, e.g. "en-US"
        QString text;     // trimmed, never empty
        float confidence; // mean of the segments' confidences; 0 without segments
        QString way;      // how it was recognised, as lastWay() says it
    };

    using Outcome = std::variant<QString, TranscribeError>;
    using Completion = std::function<void(const Outcome&)>;

    // Requests carry at most this many contextual strings.
    static constexpr int kMaxContextualStrings = 100;

    explicit MultiLocaleRecognizer(SpeechBackend& backend, QObject* parent = nullptr);
    ~MultiLocaleRecognizer() override;

    // Main thread only. An absent locale means the system's default recogniser; an empty list
    // means one absent locale. The completion runs at most once, on the main thread; never
    // when the recogniser is destroyed before the recognition ends.
    void transcribe(const QString& filePath, const std::vector<std::optional<QString>>& locales,
                    const QStringList& contextualStrings, bool addsPunctuation,
                    Completion completion);

    // Main thread, when a dictation starts recording. Starts recognising it in `locales` while
    // it is recorded, with every recogniser that can; the next transcribe() ends those
    // utterances instead of recognising its file, and falls back to the file for a recogniser
    // that fell behind or failed, or for all when the languages changed in between. Returns what
    // the recorder hands each captured buffer to (on its thread), or nothing when no recogniser
    // listens. A live run not yet used is cancelled first.
    AudioTap startLive(const std::vector<std::optional<QString>>& locales,
                       const QStringList& contextualStrings, bool addsPunctuation);
    // Main thread. Stops the live run (the recording was thrown away): the decoders drop its
    // audio and end its utterances.
    void cancelLive();
    bool isLive() const { return live_ != nullptr; }

    // Starts loading the models of `locales` (as transcribe() resolves them) on the backend's
    // workers, so that the first dictation does not wait for them. Returns at once.
    void prepare(const std::vector<std::optional<QString>>& locales);

    // The request every recognition of a dictation file sends: on device, final results only.
    static SpeechRequest request(const QString& filePath, const QStringList& contextualStrings,
                                 bool addsPunctuation);
    // A result's confidence: the mean of its segments' confidences, 0 without segments.
    static float confidence(const SpeechRecognitionResult& result);

    // Asks for permission to use speech recognition; the status arrives on the main thread.
    static void requestAuthorization(SpeechBackend& backend,
                                     std::function<void(SpeechAuthorization)> callback);

    // Recognition tasks of the run in progress (empty when none is running).
    size_t tasksInFlight() const { return tasks_.size(); }

    // How the text of the last run that gave one was recognised, for the log: "live" (the
    // stream heard it while it was spoken) or "from the file (WHY)".
    const QString& lastWay() const { return lastWay_; }

  private:
    struct Run;
    struct LiveRun;
    struct Resolution {
        std::vector<std::shared_ptr<SpeechRecognizer>> recognizers;
        QStringList locales; // their identifiers, in the same order
        QStringList missing;
    };
    Resolution resolve(const std::vector<std::optional<QString>>& requestedLocales);
    void liveEnded(const std::shared_ptr<Run>& run, size_t index, const SpeechTaskReport& report,
                   const QString& reason);
    static QString fileWay(const QString& why);
    void select(const std::shared_ptr<Run>& run);
    static void finish(const Completion& completion, const Outcome& outcome);

    SpeechBackend& backend_;
    std::vector<std::shared_ptr<SpeechRecognitionTask>> tasks_;
    std::shared_ptr<LiveRun> live_;
    // The recognisers a run may still fall back to, kept here on the main thread: the handlers
    // that the backend's workers hold must not own them.
    struct Fallback {
        std::vector<std::shared_ptr<SpeechRecognizer>> recognizers;
        std::vector<SpeechReportHandler> handlers;
    };
    std::map<const Run*, Fallback> fallbacks_;
    QString lastWay_;
};

} // namespace vesk
