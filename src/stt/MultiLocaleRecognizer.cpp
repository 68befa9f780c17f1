/*
 * Recognises one recording with several recognisers, one per language, and delivers the text of
 * the most confident one. A recording may be heard live first: startLive opens the streams, and
 * the next transcribe ends them or, where a stream is absent or has failed, recognises the file.
 * Reports gather in a shared run under its lock, whatever thread they come from, and the last one
 * posts the choice to the main thread. A run refers to its owner weakly, so when the object is
 * destroyed first, a pending run ends without calling its completion.
 */
#include "stt/MultiLocaleRecognizer.h"

#include "base/Graphemes.h"
#include "base/MainThread.h"

#include <QPointer>

#include <mutex>

namespace vesk {

// What the tasks of one run share; the recognisers' threads touch it only under `lock`.
struct MultiLocaleRecognizer::Run {
    std::mutex lock;
    // Tasks that have not yet given an error or a final result; the one that brings this to 0
    // triggers the selection.
    int pending = 0;
    // Set once: the request a recogniser falls back to when its live stream gave up.
    SpeechRequest request;
    std::vector<Candidate> candidates; // in the order the tasks finished
    std::vector<QString> ways;         // each recogniser's way to its text, by index
    QStringList errors;                // in the order they arrived
    Completion completion;
    QPointer<MultiLocaleRecognizer> owner;
};

// The streams of the dictation being recorded, one per chosen recogniser (null where a
// recogniser only takes files). Fixed once made, so the capture thread reads it without a lock.
struct MultiLocaleRecognizer::LiveRun {
    // In the same order as `streams`. transcribe compares the whole list, because it pairs streams
    // with recognisers by index.
    QStringList locales;
    std::vector<std::shared_ptr<SpeechStream>> streams;

    void cancel() const {
        for (const auto& stream : streams) {
            if (stream)
                stream->cancel();
        }
    }
};

MultiLocaleRecognizer::MultiLocaleRecognizer(SpeechBackend& backend, QObject* parent)
    : QObject(parent), backend_(backend) {
}

MultiLocaleRecognizer::~MultiLocaleRecognizer() {
    cancelLive();
}

MultiLocaleRecognizer::Resolution
MultiLocaleRecognizer::resolve(const std::vector<std::optional<QString>>& requestedLocales) {
    std::vector<std::optional<QString>> locales = requestedLocales;
    // No language at all counts as one request for the default recogniser.
    if (locales.empty())
        locales.emplace_back(std::nullopt);

    Resolution resolution;
    for (const std::optional<QString>& locale : locales) {
        std::shared_ptr<SpeechRecognizer> recognizer;
        if (locale)
            recognizer = backend_.recognizer(*locale);
        if (!recognizer)
            recognizer = backend_.defaultRecognizer();
        // A language without a recogniser of its own has fallen to the default one by now, so this
        // is reached only when there is no default either.
        if (!recognizer) {
            resolution.missing << locale.value_or(QStringLiteral("unknown"));
            continue;
        }
        const QString identifier = recognizer->localeIdentifier();
        if (recognizer->isAvailable() && recognizer->supportsOnDeviceRecognition()) {
            // Two settings served by one recogniser are recognised once.
            if (!resolution.locales.contains(identifier)) {
                resolution.locales << identifier;
                resolution.recognizers.push_back(std::move(recognizer));
            }
        } else {
            resolution.missing << identifier;
        }
    }
    return resolution;
}

AudioTap MultiLocaleRecognizer::startLive(const std::vector<std::optional<QString>>& locales,
                                          const QStringList& contextualStrings,
                                          bool addsPunctuation) {
    Q_ASSERT(MainThread::isCurrent());
    // One recording is heard at a time: streams left from an earlier one stop before new ones
    // open.
    cancelLive();
    if (backend_.authorizationStatus() != SpeechAuthorization::authorized)
        return {};
    const Resolution resolution = resolve(locales);
    const SpeechRequest speechRequest = request({}, contextualStrings, addsPunctuation);
    auto live = std::make_shared<LiveRun>();
    live->locales = resolution.locales;
    bool listening = false;
    for (const auto& recognizer : resolution.recognizers) {
        // A null stream is stored too, so that index i in `streams` stays recogniser i.
        live->streams.push_back(recognizer->startStream(speechRequest));
        listening = listening || live->streams.back();
    }
    // With no stream at all `live_` stays null, and transcribe then works from the file alone.
    if (!listening)
        return {};
    live_ = live;
    // The tap shares ownership of the streams, so it can still be called after `live_` has been
    // cleared or replaced.
    return [live](std::span<const std::int16_t> samples, AudioFormat format) {
        for (const auto& stream : live->streams) {
            if (stream)
                stream->append(samples, format);
        }
    };
}

void MultiLocaleRecognizer::cancelLive() {
    // Once transcribe has taken the streams out of `live_`, this no longer reaches them.
    if (const std::shared_ptr<LiveRun> live = std::exchange(live_, nullptr))
        live->cancel();
}

// Picks recognisers as resolve does but leaves out the isAvailable test and the removal of
// duplicates: two languages served by one recogniser call its prepare twice.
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
        // On the main thread finish calls straight through, so for this error and for a missing
        // model the completion runs before transcribe returns.
        finish(completion, TranscribeError::notAuthorized());
        return;
    }

    Resolution resolution = resolve(requestedLocales);
    std::vector<std::shared_ptr<SpeechRecognizer>>& recognizers = resolution.recognizers;
    const QStringList& missing = resolution.missing;
    // The live run belongs to this recording; it is only of use for the same recognisers.
    std::shared_ptr<LiveRun> live = std::exchange(live_, nullptr);
    QString noStream = live ? QString() : QStringLiteral("no live recognition");
    // The order counts as well: streams for "en", "es" do not serve a run over "es", "en", since
    // index 0 would pair the English stream with the Spanish recogniser.
    if (live && live->locales != resolution.locales) {
        live->cancel();
        live.reset();
        noStream = QStringLiteral("the languages changed while recording");
    }

    // Missing languages only matter when none is left; otherwise the others do the work.
    if (recognizers.empty()) {
        if (live)
            live->cancel();
        finish(completion, TranscribeError::noModelInstalled(missing));
        return;
    }

    const SpeechRequest speechRequest = request(filePath, contextualStrings, addsPunctuation);

    auto run = std::make_shared<Run>();
    run->completion = std::move(completion);
    run->owner = this;
    run->request = speechRequest;
    // Every task is counted before any starts, so one that finishes at once cannot end the run.
    run->pending = static_cast<int>(recognizers.size());
    // Sized before any task starts: a handler may read its own element while this loop still
    // writes later ones, and growing the vector then would move them all.
    run->ways.resize(recognizers.size());

    std::vector<std::shared_ptr<SpeechRecognitionTask>> tasks;
    Fallback fallback{recognizers, {}};
    bool fallsBack = false;
    for (size_t index = 0; index < recognizers.size(); ++index) {
        const auto& recognizer = recognizers[index];
        // Shared by pointer because the handler is copied into the fallback: whichever copy
        // reports first settles this recogniser. Without it a second report would lower `pending`
        // twice and end the run early.
        auto done = std::make_shared<bool>(false);
        const QString locale = recognizer->localeIdentifier();
        // The handler holds the run, never the recogniser: the backend's worker must not end
        // up owning the backend.
        auto handler = [run, done, locale, index](const SpeechTaskReport& report) {
            std::lock_guard guard(run->lock);
            if (*done)
                return;
            if (report.error) {
                run->errors << *report.error;
            } else if (report.result && report.result->isFinal) {
                const QString text = report.result->formattedString.trimmed();
                // A blank final text still counts as finished but adds no candidate. When all the
                // texts are blank and nothing failed, select reports an empty result.
                if (!text.isEmpty())
                    run->candidates.push_back(
                        {locale, text, confidence(*report.result), run->ways[index]});
            } else {
                // A partial result leaves the task pending.
                return;
            }
            *done = true;
            if (--run->pending == 0) {
                // The last report may come on a backend thread, while select works on the main
                // thread's tasks and fallbacks. The owner is checked there as well, as it may be
                // gone by then.
                MainThread::post([run] {
                    if (run->owner)
                        run->owner->select(run);
                });
            }
        };
        // Stored for every recogniser, even those that go straight to the file, so that `handlers`
        // and `recognizers` share one index. The copy must be made before the handler is moved
        // into recognize below.
        fallback.handlers.push_back(handler);
        const std::shared_ptr<SpeechStream> stream = live ? live->streams[index] : nullptr;
        if (stream && !stream->hasFailed()) {
            // The decoder has heard the recording already: it only ends the utterance. Whether
            // that gives the result or the file must be recognised is decided on this thread.
            fallsBack = true;
            run->ways[index] = QStringLiteral("live");
            QPointer<MultiLocaleRecognizer> owner(this);
            // Weak, so that a stream that keeps this callback does not keep itself alive. If the
            // stream is gone, the reason is empty and liveEnded uses the error text instead.
            std::weak_ptr<SpeechStream> weakStream = stream;
            stream->finish([owner, run, index, weakStream](const SpeechTaskReport& report) {
                const std::shared_ptr<SpeechStream> ended = weakStream.lock();
                const QString reason = ended ? ended->failureReason() : QString();
                MainThread::post([owner, run, index, report, reason] {
                    if (owner)
                        owner->liveEnded(run, index, report, reason);
                });
            });
            continue;
        }
        QString why = noStream;
        if (live && !stream)
            why = QStringLiteral("this language has no live recognition");
        // The stream failed during the recording; its reason goes into the way, and the file takes
        // over at once.
        if (stream) {
            why = stream->failureReason();
            stream->cancel();
        }
        run->ways[index] = fileWay(why);
        tasks.push_back(recognizer->recognize(speechRequest, std::move(handler)));
    }
    // Keyed by the run's address. The stored handlers own the run, so that address cannot be
    // reused while the entry exists; select erases it, which also lets the run go.
    if (fallsBack)
        fallbacks_[run.get()] = std::move(fallback);
    tasks_ = std::move(tasks);
}

QString MultiLocaleRecognizer::fileWay(const QString& why) {
    return why.isEmpty() ? QStringLiteral("from the file")
                         : QStringLiteral("from the file (%1)").arg(why);
}

void MultiLocaleRecognizer::liveEnded(const std::shared_ptr<Run>& run, size_t index,
                                      const SpeechTaskReport& report, const QString& reason) {
    const auto fallback = fallbacks_.find(run.get());
    if (fallback == fallbacks_.end())
        return; // the run ended already
    const SpeechReportHandler handler = fallback->second.handlers.at(index);
    if (report.error) {
        // The stream fell behind or failed: the file is still there and says the same.
        {
            // The lock is released before recognize is called: a recogniser that reports at once
            // would enter the handler, which takes the same non-recursive mutex.
            std::lock_guard guard(run->lock);
            run->ways[index] = fileWay(reason.isEmpty() ? *report.error : reason);
        }
        // `pending` is unchanged here, because the live attempt never reached the handler: the
        // file's report is the one that counts for this recogniser.
        tasks_.push_back(fallback->second.recognizers.at(index)->recognize(run->request, handler));
        return;
    }
    handler(report);
}

void MultiLocaleRecognizer::select(const std::shared_ptr<Run>& run) {
    tasks_.clear();
    fallbacks_.erase(run.get());
    std::vector<Candidate> candidates;
    QStringList errors;
    {
        // Copied out so that the choice and the completion run without the lock.
        std::lock_guard guard(run->lock);
        candidates = run->candidates;
        errors = run->errors;
    }
    // Errors matter only when no recogniser produced text, and then the first to arrive is
    // reported; one good text hides the failures of the others.
    if (candidates.empty()) {
        finish(run->completion, errors.isEmpty() ? TranscribeError::empty()
                                                 : TranscribeError::failed(errors.first()));
        return;
    }
    const Candidate* best = &candidates.front();
    for (const Candidate& candidate : candidates) {
        // Equal confidence is decided by the longer text, counted in graphemes: at 0.8 each, 40
        // beats 25. When the lengths are equal too, the recogniser that finished first stays.
        if (candidate.confidence > best->confidence ||
            (candidate.confidence == best->confidence &&
             Graphemes::count(candidate.text) > Graphemes::count(best->text)))
            best = &candidate;
    }
    // Set before the completion runs, so it already describes the text being delivered.
    lastWay_ = best->way;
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
    // Posted even though the status is known here, so that the callback runs on the main thread
    // whichever thread asked.
    MainThread::post([callback = std::move(callback), status] { callback(status); });
}

// Live streams and file recognition build their requests here, so both follow the same rules;
// startLive passes an empty path because the audio comes through the tap.
SpeechRequest MultiLocaleRecognizer::request(const QString& filePath,
                                             const QStringList& contextualStrings,
                                             bool addsPunctuation) {
    SpeechRequest request;
    request.filePath = filePath;
    request.requiresOnDeviceRecognition = true;
    request.reportsPartialResults = false;
    request.addsPunctuation = addsPunctuation;
    // Only the first kMaxContextualStrings are kept, so callers should put the most important ones
    // first; a shorter list passes whole.
    if (!contextualStrings.isEmpty())
        request.contextualStrings = contextualStrings.mid(0, kMaxContextualStrings);
    return request;
}

// The plain mean over the segments, whatever their length: 0.9, 0.7 and 0.8 give 0.8. A result
// without segments gets 0, so it loses to any text with a positive confidence.
float MultiLocaleRecognizer::confidence(const SpeechRecognitionResult& result) {
    if (result.segments.isEmpty())
        return 0;
    double sum = 0;
    for (const SpeechSegment& segment : result.segments)
        sum += segment.confidence;
    return static_cast<float>(sum / result.segments.size());
}

} // namespace vesk
