#pragma once

#include "platform/SpeechBackend.h"
#include "stt/TranscribeError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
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

  private:
    struct Run;
    void select(const std::shared_ptr<Run>& run);
    static void finish(const Completion& completion, const Outcome& outcome);

    SpeechBackend& backend_;
    std::vector<std::shared_ptr<SpeechRecognitionTask>> tasks_;
};

} // namespace vesk
