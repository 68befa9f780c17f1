#include "stt/SpeechTranscriber.h"

#include "cleanup/TextCleaner.h"
#include "dictionary/WordDictionary.h"
#include "state/Prefs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QThreadPool>

#include <mutex>

namespace vesk {

namespace {
bool onMainThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// User-perceived characters: "é" written as e + accent counts once.
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Runs `job` on the main thread's event loop, even when called from a worker.
void postToMain(std::function<void()> job) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}
} // namespace

// What the tasks of one run share; the recognisers' threads touch it only under `lock`.
struct SpeechTranscriber::Run {
    std::mutex lock;
    int pending = 0;
    std::vector<Candidate> candidates; // in the order the tasks finished
    QStringList errors;                // in the order they arrived
    Completion completion;
    QPointer<SpeechTranscriber> owner;
};

SpeechTranscriber::SpeechTranscriber(SpeechBackend& backend, QObject* parent)
    : QObject(parent), backend_(backend) {
}

SpeechTranscriber::SpeechTranscriber(SpeechBackend& backend, Prefs& prefs,
                                     WordDictionary& dictionary, WhisperDecoding* whisper,
                                     QObject* parent)
    : QObject(parent), backend_(backend), prefs_(&prefs), dictionary_(&dictionary),
      whisper_(whisper) {
}

SpeechTranscriber::~SpeechTranscriber() = default;

void SpeechTranscriber::transcribe(const QString& filePath,
                                   const std::vector<std::optional<QString>>& requestedLocales,
                                   const QStringList& contextualStrings, bool addsPunctuation,
                                   Completion completion) {
    Q_ASSERT(onMainThread());
    if (backend_.authorizationStatus() != SpeechAuthorization::authorized) {
        finish(completion, TranscribeError::notAuthorized());
        return;
    }

    std::vector<std::optional<QString>> locales = requestedLocales;
    if (locales.empty())
        locales.emplace_back(std::nullopt);

    std::vector<std::shared_ptr<SpeechRecognizer>> recognizers;
    QStringList chosenLocales;
    QStringList missing;
    for (const std::optional<QString>& locale : locales) {
        std::shared_ptr<SpeechRecognizer> recognizer;
        if (locale)
            recognizer = backend_.recognizer(*locale);
        if (!recognizer)
            recognizer = backend_.defaultRecognizer();
        if (!recognizer) {
            missing << locale.value_or(QStringLiteral("unknown"));
            continue;
        }
        const QString identifier = recognizer->localeIdentifier();
        if (recognizer->isAvailable() && recognizer->supportsOnDeviceRecognition()) {
            // Two settings served by one recogniser are recognised once.
            if (!chosenLocales.contains(identifier)) {
                chosenLocales << identifier;
                recognizers.push_back(std::move(recognizer));
            }
        } else {
            missing << identifier;
        }
    }
    // Missing languages only matter when none is left; otherwise the others do the work.
    if (recognizers.empty()) {
        finish(completion, TranscribeError::noModelInstalled(missing));
        return;
    }

    SpeechRequest request;
    request.filePath = filePath;
    request.requiresOnDeviceRecognition = true;
    request.reportsPartialResults = false;
    request.addsPunctuation = addsPunctuation;
    if (!contextualStrings.isEmpty())
        request.contextualStrings = contextualStrings.mid(0, kMaxContextualStrings);

    auto run = std::make_shared<Run>();
    run->completion = std::move(completion);
    run->owner = this;
    // Every task is counted before any starts, so one that finishes at once cannot end the run.
    run->pending = static_cast<int>(recognizers.size());

    std::vector<std::shared_ptr<SpeechRecognitionTask>> tasks;
    for (const auto& recognizer : recognizers) {
        auto done = std::make_shared<bool>(false);
        const QString locale = recognizer->localeIdentifier();
        // The handler holds the run, never the recogniser: the backend's worker must not end
        // up owning the backend.
        auto handler = [run, done, locale](const SpeechTaskReport& report) {
            std::lock_guard guard(run->lock);
            if (*done)
                return;
            if (report.error) {
                run->errors << *report.error;
            } else if (report.result && report.result->isFinal) {
                const QString text = report.result->formattedString.trimmed();
                float confidence = 0;
                if (!report.result->segments.isEmpty()) {
                    double sum = 0;
                    for (const auto& segment : report.result->segments)
                        sum += segment.confidence;
                    confidence = static_cast<float>(sum / report.result->segments.size());
                }
                if (!text.isEmpty())
                    run->candidates.push_back({locale, text, confidence});
            } else {
                return;
            }
            *done = true;
            if (--run->pending == 0) {
                postToMain([run] {
                    if (run->owner)
                        run->owner->select(run);
                });
            }
        };
        tasks.push_back(recognizer->recognize(request, std::move(handler)));
    }
    tasks_ = std::move(tasks);
}

void SpeechTranscriber::select(const std::shared_ptr<Run>& run) {
    tasks_.clear();
    std::vector<Candidate> candidates;
    QStringList errors;
    {
        std::lock_guard guard(run->lock);
        candidates = run->candidates;
        errors = run->errors;
    }
    if (candidates.empty()) {
        finish(run->completion, errors.isEmpty() ? TranscribeError::empty()
                                                 : TranscribeError::failed(errors.first()));
        return;
    }
    const Candidate* best = &candidates.front();
    for (const Candidate& candidate : candidates) {
        if (candidate.confidence > best->confidence ||
            (candidate.confidence == best->confidence &&
             characterCount(candidate.text) > characterCount(best->text)))
            best = &candidate;
    }
    finish(run->completion, best->text);
}

void SpeechTranscriber::finish(const Completion& completion, const Outcome& outcome) {
    if (!completion)
        return;
    if (onMainThread())
        completion(outcome);
    else
        postToMain([completion, outcome] { completion(outcome); });
}

void SpeechTranscriber::requestAuthorization(SpeechBackend& backend,
                                             std::function<void(SpeechAuthorization)> callback) {
    const SpeechAuthorization status = backend.requestAuthorization();
    postToMain([callback = std::move(callback), status] { callback(status); });
}

void SpeechTranscriber::appleTranscript(const QString& filePath, const Prefs& prefs,
                                        const QList<DictionaryEntry>& entries,
                                        Completion completion) {
    QStringList contextualStrings;
    for (const DictionaryEntry& entry : entries)
        contextualStrings << entry.spoken;
    transcribe(filePath, prefs.recognizerLocales(), contextualStrings, prefs.autoPunctuation(),
               std::move(completion));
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
    Q_ASSERT(onMainThread());
    Q_ASSERT(prefs_ && dictionary_);
    const QList<DictionaryEntry> entries = dictionary_->entries();
    const bool removeFillers = prefs_->removeFillers();
    QPointer<SpeechTranscriber> self(this);

    if (prefs_->engine() == QLatin1String("whisper")) {
        if (!whisper_) {
            completion(RecognitionFailure(WhisperDecoding::Failure{
                tr("The Whisper engine is not available in this build.")}));
            return;
        }
        const whisper::DecodingOptions options =
            transcribeOptions(prefs_->whisperLanguage(), whisper_->maximumTokenContext());
        whisper_->decode(
            filePath, options,
            [self, entries, removeFillers, completion](const WhisperDecoding::Outcome& outcome) {
                if (!self)
                    return;
                if (const auto* failure = std::get_if<WhisperDecoding::Failure>(&outcome)) {
                    completion(RecognitionFailure(*failure));
                    return;
                }
                const auto decoded = std::get<WhisperDecoding::Decoded>(outcome);
                self->cleanAndDeliver(
                    decoded.text, entries, removeFillers,
                    [self, decoded](QString cleaned) {
                        TranscriptResult result;
                        result.insertedText = std::move(cleaned);
                        result.rawModelText = decoded.text;
                        result.spokenLanguageHint = decoded.language;
                        result.mode = OutputMode::transcribe();
                        result.modelName = self->prefs_->whisperModel();
                        return result;
                    },
                    completion);
            });
        return;
    }

    appleTranscript(filePath, *prefs_, entries,
                    [self, entries, removeFillers, completion](const Outcome& outcome) {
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

void SpeechTranscriber::cleanAndDeliver(const QString& raw, const QList<DictionaryEntry>& entries,
                                        bool removeFillers,
                                        std::function<TranscriptResult(QString)> makeResult,
                                        ResultCompletion completion) {
    QPointer<SpeechTranscriber> self(this);
    QThreadPool::globalInstance()->start([self, raw, entries, removeFillers,
                                          makeResult = std::move(makeResult),
                                          completion = std::move(completion)] {
        CleanOptions options;
        options.removeFillers = removeFillers;
        options.applyBacktrack = true;
        options.spokenPunctuation = true;
        options.capitalize = true;
        QString cleaned = TextCleaner::clean(raw, entries, options, CleanLanguage::both);
        // The result is made on the main thread, where the preferences may be read.
        postToMain([self, cleaned = std::move(cleaned), makeResult, completion] {
            if (self)
                completion(makeResult(cleaned));
        });
    });
}

} // namespace vesk
