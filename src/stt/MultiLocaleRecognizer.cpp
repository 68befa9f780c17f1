#include "stt/MultiLocaleRecognizer.h"

#include "base/MainThread.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <mutex>

namespace vesk {

namespace {
// User-perceived characters: "é" written as e + accent counts once.
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}
} // namespace

// What the tasks of one run share; the recognisers' threads touch it only under `lock`.
struct MultiLocaleRecognizer::Run {
    std::mutex lock;
    int pending = 0;
    std::vector<Candidate> candidates; // in the order the tasks finished
    QStringList errors;                // in the order they arrived
    Completion completion;
    QPointer<MultiLocaleRecognizer> owner;
};

MultiLocaleRecognizer::MultiLocaleRecognizer(SpeechBackend& backend, QObject* parent)
    : QObject(parent), backend_(backend) {
}

MultiLocaleRecognizer::~MultiLocaleRecognizer() = default;

void MultiLocaleRecognizer::prepare(const std::vector<std::optional<QString>>& locales) {
    std::vector<std::optional<QString>> wanted = locales;
    if (wanted.empty())
        wanted.emplace_back(std::nullopt);
    for (const std::optional<QString>& locale : wanted) {
        std::shared_ptr<SpeechRecognizer> recognizer;
        if (locale)
            recognizer = backend_.recognizer(*locale);
        if (!recognizer)
            recognizer = backend_.defaultRecognizer();
        if (recognizer && recognizer->supportsOnDeviceRecognition())
            recognizer->prepare();
    }
}

void MultiLocaleRecognizer::transcribe(const QString& filePath,
                                       const std::vector<std::optional<QString>>& requestedLocales,
                                       const QStringList& contextualStrings, bool addsPunctuation,
                                       Completion completion) {
    Q_ASSERT(MainThread::isCurrent());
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

    const SpeechRequest speechRequest = request(filePath, contextualStrings, addsPunctuation);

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
                if (!text.isEmpty())
                    run->candidates.push_back({locale, text, confidence(*report.result)});
            } else {
                return;
            }
            *done = true;
            if (--run->pending == 0) {
                MainThread::post([run] {
                    if (run->owner)
                        run->owner->select(run);
                });
            }
        };
        tasks.push_back(recognizer->recognize(speechRequest, std::move(handler)));
    }
    tasks_ = std::move(tasks);
}

void MultiLocaleRecognizer::select(const std::shared_ptr<Run>& run) {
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

void MultiLocaleRecognizer::finish(const Completion& completion, const Outcome& outcome) {
    if (!completion)
        return;
    if (MainThread::isCurrent())
        completion(outcome);
    else
        MainThread::post([completion, outcome] { completion(outcome); });
}

void MultiLocaleRecognizer::requestAuthorization(
    SpeechBackend& backend, std::function<void(SpeechAuthorization)> callback) {
    const SpeechAuthorization status = backend.requestAuthorization();
    MainThread::post([callback = std::move(callback), status] { callback(status); });
}

SpeechRequest MultiLocaleRecognizer::request(const QString& filePath,
                                             const QStringList& contextualStrings,
                                             bool addsPunctuation) {
    SpeechRequest request;
    request.filePath = filePath;
    request.requiresOnDeviceRecognition = true;
    request.reportsPartialResults = false;
    request.addsPunctuation = addsPunctuation;
    if (!contextualStrings.isEmpty())
        request.contextualStrings = contextualStrings.mid(0, kMaxContextualStrings);
    return request;
}

float MultiLocaleRecognizer::confidence(const SpeechRecognitionResult& result) {
    if (result.segments.isEmpty())
        return 0;
    double sum = 0;
    for (const SpeechSegment& segment : result.segments)
        sum += segment.confidence;
    return static_cast<float>(sum / result.segments.size());
}

} // namespace vesk
