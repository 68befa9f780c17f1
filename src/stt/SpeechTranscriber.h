#pragma once

#include "base/Executor.h"
#include "base/SpeechSettings.h"
#include "cleanup/TextCleaner.h"
#include "dictionary/DictionaryEntry.h"
#include "stt/DictationRecognition.h"
#include "stt/MultiLocaleRecognizer.h"
#include "stt/RecognitionFailure.h"
#include "stt/TranscriptResult.h"
#include "stt/WhisperDecoding.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

namespace vesk {

class LanguageDetector;
class LocalTranslator;
class WordDictionary;
// What write mode needs besides recognition: the on-device translator and the detector that
// tells whether a text is already in the target language.
struct WriteTranslation {
    LocalTranslator* translator = nullptr;
    const LanguageDetector* detector = nullptr;
};

// Routes each dictation to the recogniser the user chose (the system's or Whisper), then
// applies the user's dictionary and the cleanup, and fills in the transcript's record.
class SpeechTranscriber : public QObject, public DictationRecognition {
    Q_OBJECT
  public:
    using ResultOutcome = DictationRecognition::Outcome;
    using ResultCompletion = DictationRecognition::Completion;

    // The name results of the system recogniser carry.
    static inline const QString kSystemModelName = QStringLiteral("PocketSphinx");

    using Translation = WriteTranslation;

    // `whisper` may be absent while the Whisper engine is not available, and `translation`'s
    // parts while translation is not. Cleanup runs on `executor` (Qt's thread pool when none is
    // given).
    SpeechTranscriber(MultiLocaleRecognizer& recognizer, const SpeechSettingsSource& settings,
                      WordDictionary& dictionary, WhisperDecoding* whisper,
                      Translation translation = {}, Executor executor = {},
                      QObject* parent = nullptr);

    // Main thread only. The one call of a dictation: transcribe, write into a fixed target, or
    // write into the target the spoken language decides (recognised as spoken, then translated
    // unless it already is in the target, then cleaned with the target's rules).
    void recognise(const DictationRequest& request, ResultCompletion completion) override;

    // Main thread only. Recognises a dictation in the language it was spoken with the engine of
    // the settings, applies the dictionary and the cleanup, and delivers the result (mode
    // transcribe) or the recogniser's error unchanged, on the main thread. Recognition and
    // cleanup run off the main thread.
    void runTranscribe(const QString& filePath, ResultCompletion completion);

    // Main thread only. Write mode: recognises a dictation with Whisper and delivers it written
    // in `target` (a language code such as "en"), translated on this computer when the speech
    // was in another language, then cleaned with the target's rules. With any engine but
    // Whisper it fails at once with translationRequiresWhisper and reads nothing.
    void runWrite(const QString& filePath, const QString& target, ResultCompletion completion);

    // With the Whisper engine chosen, starts loading its model (at key-down, so that it is ready
    // when the user lets go); nothing for the system recogniser, whose models stay loaded.
    void prepare() override;
    bool isReady() const override;
    // The system recogniser listens while the user speaks; Whisper reads the file afterwards.
    AudioTap startListening() override;
    void stopListening() override;

    // The system recogniser's text for a dictation, not yet cleaned: the settings' languages and
    // punctuation, the dictionary's spoken forms as contextual strings.
    void appleTranscript(const QString& filePath, const SpeechSettings& settings,
                         const QList<DictionaryEntry>& entries,
                         MultiLocaleRecognizer::Completion completion);

    // The Whisper decoding options of a transcribe-mode dictation.
    static whisper::DecodingOptions transcribeOptions(const std::optional<QString>& language,
                                                      int maximumTokenContext);
    // The Whisper decoding options of a write-mode dictation: English is written by the
    // engine's translate task, every other target is transcribed with language detection.
    static whisper::DecodingOptions writeOptions(const QString& target, int maximumTokenContext);
    // The model name of a result that the local translator translated.
    static QString translatedModelName(const QString& model);

  private:
    struct WriteRun;
    void writeByDetecting(const DictationRequest& request, ResultCompletion completion);
    // Translates `base`'s recogniser text into `target` and cleans it with the target's rules.
    void translateAndClean(const TranscriptResult& base, const QString& target,
                           ResultCompletion completion);
    void finishWrite(const std::shared_ptr<WriteRun>& run, const QString& text, bool translated);
    // Cleans `raw` on the executor, then delivers the result made by `makeResult`.
    void cleanAndDeliver(const QString& raw, const QList<DictionaryEntry>& entries,
                         bool removeFillers, CleanLanguage language,
                         std::function<TranscriptResult(QString)> makeResult,
                         ResultCompletion completion);

    MultiLocaleRecognizer& recognizer_;
    const SpeechSettingsSource& settings_;
    WordDictionary& dictionary_;
    WhisperDecoding* whisper_ = nullptr;
    Translation translation_;
    Executor executor_;
};

} // namespace vesk
