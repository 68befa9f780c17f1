/*
 * Turns a recorded dictation into a finished transcript: a recogniser yields raw text, a
 * translator rewrites it when the target language differs, and a cleanup pass produces the text to
 * insert. recognise() picks one of three routes, which share cleanAndDeliver() as the step that
 * cleans on the executor and returns to the main thread. A failure skips cleanup and goes straight
 * to the completion. Live listening begins with startListening() before the recording is
 * recognised; the system route can use what was heard, while the Whisper routes cancel it.
 * Callbacks hold a QPointer to the transcriber, so once it is destroyed a pending completion is
 * dropped instead of called.
 */
#include "stt/SpeechTranscriber.h"

#include "base/MainThread.h"
#include "cleanup/TextCleaner.h"
#include "dictionary/WordDictionary.h"
#include "stt/Languages.h"
#include "stt/LocalTranslator.h"

#include <QPointer>

namespace vesk {

// The referenced objects and the raw pointers are kept, not owned, so they must outlive this
// object. An empty executor is replaced here, which lets cleanAndDeliver() call it without a
// check; the Whisper and translation pointers stay null when absent and are tested where they are
// used.
SpeechTranscriber::SpeechTranscriber(MultiLocaleRecognizer& recognizer,
                                     const SpeechSettingsSource& settings,
                                     WordDictionary& dictionary, WhisperDecoding* whisper,
                                     Translation translation, Executor executor, QObject* parent)
    : QObject(parent), recognizer_(recognizer), settings_(settings), dictionary_(dictionary),
      whisper_(whisper), translation_(translation),
      executor_(executor ? std::move(executor) : threadPoolExecutor()) {
}

void SpeechTranscriber::appleTranscript(const QString& filePath, const SpeechSettings& settings,
                                        const QList<DictionaryEntry>& entries,
                                        MultiLocaleRecognizer::Completion completion) {
    // The spoken forms are passed on whole and in dictionary order; nothing is trimmed here to the
    // recogniser's limit of 100 contextual strings.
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
    // Detection is the exact opposite of a fixed language: "de" sets the language and turns
    // detection off, while an absent language leaves it unset and turns detection on.
    options.detectLanguage = !language.has_value();
    // Decoding starts at temperature 0 and is retried hotter when a window's result looks bad.
    // Five steps of 0.2 lead through 0.2, 0.4, 0.6 and 0.8 up to 1.0.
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
    // These limits judge a decoded window: text that compresses better than 2.4 is repetitive, and
    // an average log probability below -1.0 is too unsure, so either calls for a retry at a higher
    // temperature. The no-speech threshold serves to recognise silence.
    options.compressionRatioThreshold = 2.4;
    options.logProbThreshold = -1.0;
    options.firstTokenLogProbThreshold = -1.5;
    options.noSpeechThreshold = 0.6;
    options.concurrentWorkerCount.reset();
    options.chunkingStrategy = whisper::ChunkingStrategy::voiceActivity;
    // A dictation of a few seconds is encoded in a window 3 s longer than it, not the whole 30 s:
    // about a quarter of the work, with the same words on real and synthesized speech; with
    // less than 2 s to spare the model starts to repeat itself (and the whole window is used).
    options.fittedWindowMargin = 3.0;
    return options;
}

whisper::DecodingOptions SpeechTranscriber::writeOptions(const QString& target,
                                                         int maximumTokenContext) {
    // The language is left to detection even when the settings name one, because runWrite()
    // compares the language heard with the target to decide whether to translate.
    whisper::DecodingOptions options = transcribeOptions(std::nullopt, maximumTokenContext);
    // Whisper's translate task writes English and no other language. A target of "en" therefore
    // uses it, while a target such as "fr" keeps the transcribe task and leaves the translation to
    // the local translator.
    if (target == QLatin1String("en"))
        options.task = whisper::Task::translate;
    return options;
}

// Both write routes use this, so a translated result names both steps: "small" becomes "small +
// Apertium".
QString SpeechTranscriber::translatedModelName(const QString& model) {
    return model + QStringLiteral(" + Apertium");
}

void SpeechTranscriber::recognise(const DictationRequest& request, ResultCompletion completion) {
    // The order of the tests matters: a target chosen from the spoken language wins over a fixed
    // one. A write mode without targetForSpoken must hold a target, since the last branch
    // dereferences it.
    if (!request.mode.isWrite())
        runTranscribe(request.filePath, std::move(completion));
    else if (request.targetForSpoken)
        writeByDetecting(request, std::move(completion));
    else
        runWrite(request.filePath, *request.mode.target(), std::move(completion));
}

// Write mode where the spoken language decides the target: recognise as spoken with the chosen
// engine, then write the recogniser's raw text into the target unless it is already in it.
void SpeechTranscriber::writeByDetecting(const DictationRequest& request,
                                         ResultCompletion completion) {
    QPointer<SpeechTranscriber> self(this);
    // The target function is copied into the callback because `request` is a reference that need
    // not live until recognition ends.
    runTranscribe(request.filePath, [self, targetFor = request.targetForSpoken,
                                     completion](const ResultOutcome& outcome) {
        if (!self)
            return;
        if (std::holds_alternative<RecognitionFailure>(outcome)) {
            completion(outcome);
            return;
        }
        TranscriptResult base = std::get<TranscriptResult>(outcome);
        // runTranscribe() fills in the language hint for Whisper results and leaves it at its
        // default for the system recogniser's, so the target function has to cope with a hint that
        // names no language.
        const QString target = targetFor(base.spokenLanguageHint);
        // With "de" heard and "de" as target, the text already cleaned by runTranscribe() is
        // delivered and just relabelled as written. With "de" heard and "en" as target, that
        // cleaned text is discarded and the raw text is translated.
        if (base.spokenLanguageHint == target) {
            base.mode = OutputMode::write(target);
            base.targetLanguage = target;
            completion(base);
            return;
        }
        self->translateAndClean(base, target, completion);
    });
}

void SpeechTranscriber::translateAndClean(const TranscriptResult& base, const QString& target,
                                          ResultCompletion completion) {
    // Without a translator the dictation fails although its text was recognised; text in the wrong
    // language is not delivered in its place.
    if (!translation_.translator) {
        completion(RecognitionFailure(VeskSpeechError::translationUnavailable(target)));
        return;
    }
    // Dictionary and filler setting are read again here, after recognition, so the translated text
    // is cleaned with their current state and not with the one runTranscribe() started from.
    const QList<DictionaryEntry> entries = dictionary_.entries();
    const bool removeFillers = settings_.speechSettings().removeFillers;
    QPointer<SpeechTranscriber> self(this);
    // The raw text is translated, not the cleaned one, so that the dictionary and the target's
    // cleanup rules are applied to the translation itself.
    translation_.translator->translate(
        base.rawModelText, base.spokenLanguageHint, target,
        [self, base, target, entries, removeFillers,
         completion](const LocalTranslator::Outcome& translated) {
            if (!self)
                return;
            if (const auto* error = std::get_if<VeskSpeechError>(&translated)) {
                completion(RecognitionFailure(*error));
                return;
            }
            self->cleanAndDeliver(
                std::get<QString>(translated), entries, removeFillers,
                TextCleaner::languageForTarget(target),
                [base, target](QString cleaned) {
                    // Starting from a copy of `base` keeps the raw text as it was recognised, the
                    // language hint and the way of recognition; the fields below are those the
                    // translation changes.
                    TranscriptResult result = base;
                    result.insertedText = std::move(cleaned);
                    result.mode = OutputMode::write(target);
                    result.targetLanguage = target;
                    result.modelName = translatedModelName(base.modelName);
                    return result;
                },
                completion);
        });
}

void SpeechTranscriber::runTranscribe(const QString& filePath, ResultCompletion completion) {
    Q_ASSERT(MainThread::isCurrent());
    // Settings and dictionary are read once at the start, and the callbacks carry copies. A change
    // the user makes while recognition runs does not affect the cleanup of this dictation.
    const SpeechSettings settings = settings_.speechSettings();
    const QList<DictionaryEntry> entries = dictionary_.entries();
    const bool removeFillers = settings.removeFillers;
    QPointer<SpeechTranscriber> self(this);

    if (settings.engine == SpeechEngine::whisper) {
        // The engine may have been switched since the recording began. The Whisper branch does not
        // call transcribe(), which would otherwise use up the live run, so it has to be ended
        // here.
        recognizer_.cancelLive();
        if (!whisper_) {
            // This failure reaches the completion before runTranscribe() returns, so callers must
            // be ready for a completion that runs inside their own call.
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
                             // The decoded text and language are copied because the result is
                             // built after cleanup, when the outcome passed to this callback may
                             // be gone.
                             const auto decoded = std::get<WhisperDecoding::Decoded>(outcome);
                             self->cleanAndDeliver(
                                 decoded.text, entries, removeFillers, CleanLanguage::both,
                                 [decoded, model](QString cleaned) {
                                     TranscriptResult result;
                                     result.insertedText = std::move(cleaned);
                                     result.rawModelText = decoded.text;
                                     // writeByDetecting() relies on this hint to choose the target
                                     // and to see whether a translation is needed.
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
            // lastWay() refers to a member that a later run can overwrite, so it is copied now,
            // before cleanup goes to the executor; otherwise the result could carry another
            // dictation's way.
            self->cleanAndDeliver(
                raw, entries, removeFillers, CleanLanguage::both,
                [raw, way = self->recognizer_.lastWay()](QString cleaned) {
                    TranscriptResult result;
                    result.insertedText = std::move(cleaned);
                    result.rawModelText = raw;
                    result.mode = OutputMode::transcribe();
                    result.modelName = kSystemModelName;
                    result.recognisedBy = way;
                    return result;
                },
                completion);
        });
}

AudioTap SpeechTranscriber::startListening() {
    const SpeechSettings settings = settings_.speechSettings();
    if (settings.engine == SpeechEngine::whisper) {
        // A live run started before the switch to Whisper is ended here; the empty tap tells the
        // recorder that nobody listens.
        recognizer_.cancelLive();
        return {};
    }
    QStringList contextualStrings;
    for (const DictionaryEntry& entry : dictionary_.entries())
        contextualStrings << entry.spoken;
    // Locales, spoken forms and punctuation come from the same sources as in appleTranscript(), so
    // hearing the dictation live and reading its file ask the recogniser for the same thing.
    return recognizer_.startLive(settings.recognizerLocales, contextualStrings,
                                 settings.autoPunctuation);
}

void SpeechTranscriber::stopListening() {
    recognizer_.cancelLive();
}

void SpeechTranscriber::prepare() {
    if (whisper_ && settings_.speechSettings().engine == SpeechEngine::whisper)
        whisper_->prepare();
}

bool SpeechTranscriber::isReady() const {
    // When Whisper is chosen but absent, this falls through to true: there is nothing to wait for,
    // and the dictation then gets its failure from runTranscribe() or runWrite().
    if (whisper_ && settings_.speechSettings().engine == SpeechEngine::whisper)
        return whisper_->isReady();
    return true;
}

void SpeechTranscriber::cleanAndDeliver(const QString& raw, const QList<DictionaryEntry>& entries,
                                        bool removeFillers, CleanLanguage language,
                                        std::function<TranscriptResult(QString)> makeResult,
                                        ResultCompletion completion) {
    QPointer<SpeechTranscriber> self(this);
    // The job owns copies of all it needs and does not touch the transcriber on the worker, so the
    // object may be destroyed while the text is being cleaned.
    executor_([self, raw, entries, removeFillers, language, makeResult = std::move(makeResult),
               completion = std::move(completion)] {
        CleanOptions options;
        options.removeFillers = removeFillers;
        options.applyBacktrack = true;
        options.spokenPunctuation = true;
        options.capitalize = true;
        QString cleaned = TextCleaner::clean(raw, entries, options, language);
        // The pointer is tested on the main thread, right before use. Both makeResult and the
        // completion run there too, so neither needs locking against main-thread state.
        MainThread::post([self, cleaned = std::move(cleaned), makeResult, completion] {
            if (self)
                completion(makeResult(cleaned));
        });
    });
}

// What one write-mode dictation carries from the recognition to its result.
struct SpeechTranscriber::WriteRun {
    QString target;
    QList<DictionaryEntry> entries;
    bool removeFillers = true;
    QString model;
    // Set by the decode callback before finishWrite() reads it. A translation is passed separately
    // and does not replace this text, so the result can still show what Whisper produced.
    WhisperDecoding::Decoded decoded;
    ResultCompletion completion;
};

void SpeechTranscriber::runWrite(const QString& filePath, const QString& target,
                                 ResultCompletion completion) {
    Q_ASSERT(MainThread::isCurrent());
    // Written dictations go through Whisper: nothing heard live is of use.
    recognizer_.cancelLive();
    const SpeechSettings settings = settings_.speechSettings();
    // The engine is checked before the Whisper pointer, so a user of the system recogniser is told
    // that writing requires Whisper, even where Whisper is also absent.
    if (settings.engine != SpeechEngine::whisper) {
        completion(RecognitionFailure(VeskSpeechError::translationRequiresWhisper()));
        return;
    }
    if (!whisper_) {
        completion(RecognitionFailure(
            WhisperDecoding::Failure{tr("The Whisper engine is not available in this build.")}));
        return;
    }
    // The run is shared because it passes from the decode callback to the translator's and on to
    // the cleanup; it is freed when the last of them lets go.
    auto run = std::make_shared<WriteRun>();
    run->target = target;
    run->entries = dictionary_.entries();
    run->removeFillers = settings.removeFillers;
    run->model = settings.whisperModel;
    run->completion = std::move(completion);

    QPointer<SpeechTranscriber> self(this);
    whisper_->decode(
        filePath, writeOptions(target, whisper_->maximumTokenContext()),
        [self, run](const WhisperDecoding::Outcome& outcome) {
            if (!self)
                return;
            if (const auto* failure = std::get_if<WhisperDecoding::Failure>(&outcome)) {
                run->completion(RecognitionFailure(*failure));
                return;
            }
            // The outcome is stored first, since `text` and `spoken` below refer into the run,
            // which this callback keeps alive.
            run->decoded = std::get<WhisperDecoding::Decoded>(outcome);
            const QString& text = run->decoded.text;
            const std::optional<QString>& spoken = run->decoded.language;
            // English comes from the engine's translate task; it is taken as it is when it reads
            // as English or the engine heard English. Other targets need no translation only
            // when the engine heard the target itself.
            bool alreadyInTarget = spoken && *spoken == run->target;
            // With target "en" and German heard, output that reads as English is accepted without
            // the translator. With target "fr" and German heard, detection is skipped and the text
            // is translated. Without a detector, the language heard decides alone.
            if (!alreadyInTarget && run->target == QLatin1String("en") &&
                self->translation_.detector)
                alreadyInTarget =
                    Languages::detect(*self->translation_.detector, text) == QLatin1String("en");
            if (alreadyInTarget) {
                self->finishWrite(run, text, /*translated=*/false);
                return;
            }
            // The translator is required from here on and not earlier, so a dictation already in
            // the target language succeeds without one.
            if (!self->translation_.translator) {
                run->completion(
                    RecognitionFailure(VeskSpeechError::translationUnavailable(run->target)));
                return;
            }
            // The language heard may be absent here, so the translator has to accept a source
            // language that is not known.
            self->translation_.translator->translate(
                text, spoken, run->target, [self, run](const LocalTranslator::Outcome& result) {
                    if (!self)
                        return;
                    if (const auto* error = std::get_if<VeskSpeechError>(&result)) {
                        run->completion(RecognitionFailure(*error));
                        return;
                    }
                    self->finishWrite(run, std::get<QString>(result), /*translated=*/true);
                });
        });
}

void SpeechTranscriber::finishWrite(const std::shared_ptr<WriteRun>& run, const QString& text,
                                    bool translated) {
    // Both endings of a write run meet here and are cleaned with the target's rules; `translated`
    // affects nothing but the model name.
    cleanAndDeliver(
        text, run->entries, run->removeFillers, TextCleaner::languageForTarget(run->target),
        [run, translated](QString cleaned) {
            TranscriptResult result;
            result.insertedText = std::move(cleaned);
            // For the target "en" this raw text is the output of Whisper's translate task, so it
            // can be English although the language hint names the language spoken.
            result.rawModelText = run->decoded.text;
            result.spokenLanguageHint = run->decoded.language;
            result.mode = OutputMode::write(run->target);
            result.targetLanguage = run->target;
            result.modelName = translated ? translatedModelName(run->model) : run->model;
            return result;
        },
        run->completion);
}

} // namespace vesk
