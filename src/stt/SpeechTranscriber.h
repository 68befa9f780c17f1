#pragma once

#include "dictionary/DictionaryEntry.h"
#include "platform/SpeechBackend.h"
#include "stt/RecognitionFailure.h"
#include "stt/TranscribeError.h"
#include "stt/TranscriptResult.h"
#include "stt/WhisperDecoding.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class WordDictionary;

namespace vesk {

class Prefs;

// Turns a recording into text with the machine's on-device recogniser, and routes each dictation
// to the recogniser the user chose (the system's or Whisper), cleaning the text with the user's
// dictionary. When two languages are
// configured it recognises the file in both at once and keeps the more confident transcription.
// Audio never leaves the machine: every request demands on-device recognition, and a language
// without its offline model is reported to the user instead.
class SpeechTranscriber : public QObject {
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

    using ResultOutcome = std::variant<TranscriptResult, RecognitionFailure>;
    using ResultCompletion = std::function<void(const ResultOutcome&)>;

    // The name results of the system recogniser carry.
    static inline const QString kSystemModelName = QStringLiteral("PocketSphinx");

    // Recognition only (transcribe()).
    explicit SpeechTranscriber(SpeechBackend& backend, QObject* parent = nullptr);
    // Recognition and routing. `whisper` may be absent while the Whisper engine is not built in.
    SpeechTranscriber(SpeechBackend& backend, Prefs& prefs, WordDictionary& dictionary,
                      WhisperDecoding* whisper, QObject* parent = nullptr);
    ~SpeechTranscriber() override;

    // Main thread only. An absent locale means the system's default recogniser; an empty list
    // means one absent locale. The completion runs at most once, on the main thread; never
    // when the transcriber is destroyed before the recognition ends.
    void transcribe(const QString& filePath, const std::vector<std::optional<QString>>& locales,
                    const QStringList& contextualStrings, bool addsPunctuation,
                    Completion completion);

    // Main thread only. Recognises a dictation in the language it was spoken with the engine of
    // the preferences, applies the dictionary and the cleanup, and delivers the result (mode
    // transcribe) or the recogniser's error unchanged, on the main thread. Recognition and
    // cleanup run off the main thread.
    void runTranscribe(const QString& filePath, ResultCompletion completion);

    // The system recogniser's text for a dictation, not yet cleaned: the preferences' languages
    // and punctuation, the dictionary's spoken forms as contextual strings.
    void appleTranscript(const QString& filePath, const Prefs& prefs,
                         const QList<DictionaryEntry>& entries, Completion completion);

    // The Whisper decoding options of a transcribe-mode dictation.
    static whisper::DecodingOptions transcribeOptions(const std::optional<QString>& language,
                                                      int maximumTokenContext);

    // Asks for permission to use speech recognition; the status arrives on the main thread.
    static void requestAuthorization(SpeechBackend& backend,
                                     std::function<void(SpeechAuthorization)> callback);

    // Recognition tasks of the run in progress (empty when none is running).
    size_t tasksInFlight() const { return tasks_.size(); }

  private:
    struct Run;
    void select(const std::shared_ptr<Run>& run);
    static void finish(const Completion& completion, const Outcome& outcome);
    // Cleans `raw` off the main thread, then delivers the result made by `makeResult`.
    void cleanAndDeliver(const QString& raw, const QList<DictionaryEntry>& entries,
                         bool removeFillers, std::function<TranscriptResult(QString)> makeResult,
                         ResultCompletion completion);

    SpeechBackend& backend_;
    Prefs* prefs_ = nullptr;
    WordDictionary* dictionary_ = nullptr;
    WhisperDecoding* whisper_ = nullptr;
    std::vector<std::shared_ptr<SpeechRecognitionTask>> tasks_;
};

} // namespace vesk
