#include "stt/SpeechTranscriber.h"

#include "base/MainThread.h"
#include "cleanup/TextCleaner.h"
#include "dictionary/WordDictionary.h"

#include <QPointer>

namespace vesk {

SpeechTranscriber::SpeechTranscriber(MultiLocaleRecognizer& recognizer,
                                     const SpeechSettingsSource& settings,
                                     WordDictionary& dictionary, WhisperDecoding* whisper,
                                     Executor executor, QObject* parent)
    : QObject(parent), recognizer_(recognizer), settings_(settings), dictionary_(dictionary),
      whisper_(whisper), executor_(executor ? std::move(executor) : threadPoolExecutor()) {
}

void SpeechTranscriber::appleTranscript(const QString& filePath, const SpeechSettings& settings,
                                        const QList<DictionaryEntry>& entries,
                                        MultiLocaleRecognizer::Completion completion) {
    QStringList contextualStrings;
    for (const DictionaryEntry& entry : entries)
        contextualStrings << entry.spoken;
    recognizer_.transcribe(filePath, settings.recognizerLocales, contextualStrings,
                           settings.autoPunctuation, std::move(completion));
}

whisper::DecodingOptions
SpeechTranscriber::transcribeOptions(const std::optional<QString>& language,
                                     int maximumTokenContext) {
    whisper::DecodingOptions options;
    options.verbose = false;
    options.task = whisper::Task::transcribe;
    if (language)
        options.language = language->toStdString();
    options.detectLanguage = !language.has_value();
    options.temperature = 0;
    options.temperatureIncrementOnFallback = 0.2;
    options.temperatureFallbackCount = 5;
    options.sampleLength = maximumTokenContext;
    options.topK = 5;
    options.usePrefillPrompt = true;
    options.skipSpecialTokens = true;
    options.withoutTimestamps = false;
    options.wordTimestamps = false;
    options.maxInitialTimestamp.reset();
    options.maxWindowSeek.reset();
    options.clipTimestamps.clear();
    options.windowClipTime = 1.0;
    options.promptTokens.reset();
    options.prefixTokens.reset();
    options.suppressBlank = false;
    options.suppressTokens.reset();
    options.compressionRatioThreshold = 2.4;
    options.logProbThreshold = -1.0;
    options.firstTokenLogProbThreshold = -1.5;
    options.noSpeechThreshold = 0.6;
    options.concurrentWorkerCount.reset();
    options.chunkingStrategy = whisper::ChunkingStrategy::voiceActivity;
    return options;
}

void SpeechTranscriber::runTranscribe(const QString& filePath, ResultCompletion completion) {
    Q_ASSERT(MainThread::isCurrent());
    const SpeechSettings settings = settings_.speechSettings();
    const QList<DictionaryEntry> entries = dictionary_.entries();
    const bool removeFillers = settings.removeFillers;
    QPointer<SpeechTranscriber> self(this);

    if (settings.engine == QLatin1String("whisper")) {
        if (!whisper_) {
            completion(RecognitionFailure(WhisperDecoding::Failure{
                tr("The Whisper engine is not available in this build.")}));
            return;
        }
        const whisper::DecodingOptions options =
            transcribeOptions(settings.whisperLanguage, whisper_->maximumTokenContext());
        whisper_->decode(filePath, options,
                         [self, entries, removeFillers, model = settings.whisperModel,
                          completion](const WhisperDecoding::Outcome& outcome) {
                             if (!self)
                                 return;
                             if (const auto* failure =
                                     std::get_if<WhisperDecoding::Failure>(&outcome)) {
                                 completion(RecognitionFailure(*failure));
                                 return;
                             }
                             const auto decoded = std::get<WhisperDecoding::Decoded>(outcome);
                             self->cleanAndDeliver(
                                 decoded.text, entries, removeFillers,
                                 [decoded, model](QString cleaned) {
                                     TranscriptResult result;
                                     result.insertedText = std::move(cleaned);
                                     result.rawModelText = decoded.text;
                                     result.spokenLanguageHint = decoded.language;
                                     result.mode = OutputMode::transcribe();
                                     result.modelName = model;
                                     return result;
                                 },
                                 completion);
                         });
        return;
    }

    appleTranscript(
        filePath, settings, entries,
        [self, entries, removeFillers, completion](const MultiLocaleRecognizer::Outcome& outcome) {
            if (!self)
                return;
            if (const auto* error = std::get_if<TranscribeError>(&outcome)) {
                completion(RecognitionFailure(*error));
                return;
            }
            const QString raw = std::get<QString>(outcome);
            self->cleanAndDeliver(
                raw, entries, removeFillers,
                [raw](QString cleaned) {
                    TranscriptResult result;
                    result.insertedText = std::move(cleaned);
                    result.rawModelText = raw;
                    result.mode = OutputMode::transcribe();
                    result.modelName = kSystemModelName;
                    return result;
                },
                completion);
        });
}

void SpeechTranscriber::runWrite(const QString&, const QString& target,
                                 ResultCompletion completion) {
    Q_ASSERT(MainThread::isCurrent());
    if (settings_.speechSettings().engine == QLatin1String("whisper"))
        completion(RecognitionFailure(VeskSpeechError::translationUnavailable(target)));
    else
        completion(RecognitionFailure(VeskSpeechError::translationRequiresWhisper()));
}

void SpeechTranscriber::cleanAndDeliver(const QString& raw, const QList<DictionaryEntry>& entries,
                                        bool removeFillers,
                                        std::function<TranscriptResult(QString)> makeResult,
                                        ResultCompletion completion) {
    QPointer<SpeechTranscriber> self(this);
    executor_([self, raw, entries, removeFillers, makeResult = std::move(makeResult),
               completion = std::move(completion)] {
        CleanOptions options;
        options.removeFillers = removeFillers;
        options.applyBacktrack = true;
        options.spokenPunctuation = true;
        options.capitalize = true;
        QString cleaned = TextCleaner::clean(raw, entries, options, CleanLanguage::both);
        MainThread::post([self, cleaned = std::move(cleaned), makeResult, completion] {
            if (self)
                completion(makeResult(cleaned));
        });
    });
}

} // namespace vesk
