#pragma once

#include "base/Executor.h"
#include "base/SpeechSettings.h"
#include "dictionary/DictionaryEntry.h"
#include "stt/DictationRecognition.h"
#include "stt/MultiLocaleRecognizer.h"
#include "stt/RecognitionFailure.h"
#include "stt/TranscriptResult.h"
#include "stt/WhisperDecoding.h"

#include <QObject>
#include <QString>
#include <functional>
#include <variant>

namespace vesk {

class WordDictionary;
// Routes each dictation to the recogniser the user chose (the system's or Whisper), then
// applies the user's dictionary and the cleanup, and fills in the transcript's record.
class SpeechTranscriber : public QObject, public DictationRecognition {
    Q_OBJECT
  public:
    using ResultOutcome = DictationRecognition::Outcome;
    using ResultCompletion = DictationRecognition::Completion;

    // The name results of the system recogniser carry.
    static inline const QString kSystemModelName = QStringLiteral("PocketSphinx");

    // `whisper` may be absent while the Whisper engine is not available. Cleanup runs on
    // `executor` (Qt's thread pool when none is given).
    SpeechTranscriber(MultiLocaleRecognizer& recognizer, const SpeechSettingsSource& settings,
                      WordDictionary& dictionary, WhisperDecoding* whisper, Executor executor = {},
                      QObject* parent = nullptr);

    // Main thread only. Recognises a dictation in the language it was spoken with the engine of
    // the settings, applies the dictionary and the cleanup, and delivers the result (mode
    // transcribe) or the recogniser's error unchanged, on the main thread. Recognition and
    // cleanup run off the main thread.
    void runTranscribe(const QString& filePath, ResultCompletion completion) override;

    // Write mode. Translation is not built yet: the system recogniser reports that writing in
    // another language needs the Whisper engine, and the Whisper engine that it cannot write
    // `target` on this computer. Main thread; the completion runs at once.
    void runWrite(const QString& filePath, const QString& target,
                  ResultCompletion completion) override;

    // The system recogniser's text for a dictation, not yet cleaned: the settings' languages and
    // punctuation, the dictionary's spoken forms as contextual strings.
    void appleTranscript(const QString& filePath, const SpeechSettings& settings,
                         const QList<DictionaryEntry>& entries,
                         MultiLocaleRecognizer::Completion completion);

    // The Whisper decoding options of a transcribe-mode dictation.
    static whisper::DecodingOptions transcribeOptions(const std::optional<QString>& language,
                                                      int maximumTokenContext);

  private:
    // Cleans `raw` on the executor, then delivers the result made by `makeResult`.
    void cleanAndDeliver(const QString& raw, const QList<DictionaryEntry>& entries,
                         bool removeFillers, std::function<TranscriptResult(QString)> makeResult,
                         ResultCompletion completion);

    MultiLocaleRecognizer& recognizer_;
    const SpeechSettingsSource& settings_;
    WordDictionary& dictionary_;
    WhisperDecoding* whisper_ = nullptr;
    Executor executor_;
};

} // namespace vesk
