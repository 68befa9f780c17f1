/*
 * Turns recordings into text with a Whisper model that is loaded on demand and dropped after a
 * while. decode and transcribe both go through withPipeline, which uses the loaded model, queues
 * the request behind a preparation or fails at once; recognise then reads and transcribes the file
 * on the executor. Executor jobs work on captured copies and send their results back with
 * postToMain, so the state, the queue and the idle timer need no locks. The functions that change
 * those must therefore run on the main thread.
 */
#include "stt/WhisperTranscriber.h"

#include "base/HeapTrim.h"
#include "stt/Languages.h"
#include "stt/SpokenText.h"
#include "stt/WhisperAudio.h"
#include "stt/WhisperModelFolder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace vesk {

namespace {

// Runs `job` on the main thread's event loop, from any thread.
void postToMain(std::function<void()> job) {
    // With no application object left there is no event loop to post to, and the job is dropped.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

WhisperDecoding::Failure failureOf(const WhisperError& error) {
    return {error.errorDescription(), error.kind() == WhisperError::Kind::empty};
}

} // namespace

WhisperTranscriber::WhisperTranscriber(std::shared_ptr<WhisperEngine> engine, Scheduler& scheduler,
                                       QString supportDirectory, std::function<QString()> modelName,
                                       Executor executor, QObject* parent)
    : QObject(parent), engine_(std::move(engine)), scheduler_(scheduler),
      supportDirectory_(std::move(supportDirectory)), modelName_(std::move(modelName)),
      executor_(std::move(executor)) {
    if (!executor_) {
        executor_ = [](std::function<void()> job) {
            QThreadPool::globalInstance()->start(std::move(job));
        };
    }
    // Ready here means on disk, not loaded: pipe_ is still null, so isReady() stays false until a
    // preparation succeeds.
    state_ = isModelOnDisk(modelName_()) ? State::ready() : State::notInstalled();
}

WhisperTranscriber::~WhisperTranscriber() {
    // A running download polls this flag, and a queued preparation checks it before it starts. A
    // load or recognition already under way runs on, but its posted result finds self null.
    gone_->store(true);
    if (idleUnload_ != Scheduler::kNoTask)
        scheduler_.cancel(idleUnload_);
}

void WhisperTranscriber::setState(const State& state) {
    // Equal states are swallowed, so the same download fraction reported twice emits one signal.
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state_);
}

void WhisperTranscriber::prepare() {
    if (preparing_)
        return; // the running preparation answers everyone
    // A loaded pipe is kept whatever modelName_ returns now; a new choice takes effect after
    // unload().
    if (pipe_) {
        setState(State::ready());
        return;
    }
    // Set before the signal and the executor, so a stateChanged listener that calls prepare()
    // again does not start a second preparation.
    preparing_ = true;
    // Name, folder and presence are read once, so a setting changed during the download cannot mix
    // two models.
    const QString name = modelName_();
    const QString folder = WhisperModelFolder::path(supportDirectory_, name);
    const bool present = isModelOnDisk(name);
    setState(present ? State::loading() : State::downloading(0));

    // The worker only carries this pointer along; it is tested and followed on the main thread,
    // where the object lives.
    QPointer<WhisperTranscriber> self(this);
    executor_(
        [self, engine = engine_, gone = gone_, name, base = supportDirectory_, folder, present] {
            if (gone->load())
                return;
            auto finish = [self](Preparation result) {
                postToMain([self, result = std::move(result)] {
                    if (self)
                        self->finishPreparing(result);
                });
            };
            if (!present) {
                const auto downloaded = engine->download(
                    name, base,
                    [self](double fraction) {
                        // A fraction handled after finishPreparing would otherwise turn a ready or
                        // failed state back into downloading.
                        postToMain([self, fraction] {
                            if (self && self->preparing_)
                                self->setState(State::downloading(fraction));
                        });
                    },
                    [gone] { return gone->load(); });
                if (!downloaded) {
                    finish(WhisperError::failed(fromUtf8(downloaded.error().message)));
                    return;
                }
                // Posted before finish from the same thread, so the main thread sees loading
                // before ready or failed.
                postToMain([self] {
                    if (self && self->preparing_)
                        self->setState(State::loading());
                });
            }
            auto loaded = engine->load(name, folder);
            if (!loaded)
                finish(WhisperError::failed(fromUtf8(loaded.error().message)));
            else
                finish(std::move(loaded.value()));
        });
}

void WhisperTranscriber::finishPreparing(const Preparation& result) {
    preparing_ = false;
    if (const auto* error = std::get_if<WhisperError>(&result)) {
        pipe_.reset();
        setState(State::failed(error->errorDescription()));
    } else {
        pipe_ = std::get<std::shared_ptr<const WhisperEngine::Pipeline>>(result);
        setState(State::ready());
    }
    // Callers that arrive from here on find the pipe or start a new preparation.
    const auto waiting = std::exchange(pending_, {});
    // Walks a local list because an answer may call decode again, and a push_back into pending_
    // would invalidate this loop.
    for (const auto& answer : waiting)
        answer(result);
}

void WhisperTranscriber::scheduleIdleUnload() {
    if (idleUnload_ != Scheduler::kNoTask)
        scheduler_.cancel(idleUnload_);
    // Each start replaces the previous timer: recognitions begun at 0 and 200 seconds unload the
    // model at 500, not at 300.
    idleUnload_ = scheduler_.schedule(
        kIdleUnloadDelay,
        [this] {
            // The task is already running, so its id is cleared first and unload() has nothing to
            // cancel.
            idleUnload_ = Scheduler::kNoTask;
            unload();
        },
        this);
}

void WhisperTranscriber::unload() {
    if (idleUnload_ != Scheduler::kNoTask) {
        scheduler_.cancel(idleUnload_);
        idleUnload_ = Scheduler::kNoTask;
    }
    pipe_.reset(); // recognitions still running keep their own reference
    // What its transcriptions freed stays in the heap's arenas; hand it back while Vesk waits.
    trimHeap();
    // The disk is checked again because the folder may have gone, or the choice changed, while the
    // model was in memory.
    setState(isModelOnDisk(modelName_()) ? State::ready() : State::notInstalled());
}

int WhisperTranscriber::maximumTokenContext() const {
    return engine_->maximumTokenContext();
}

void WhisperTranscriber::withPipeline(std::function<void(const Preparation&)> use) {
    if (pipe_) {
        use(pipe_);
        return;
    }
    if (isModelOnDisk(modelName_())) {
        pending_.push_back(std::move(use));
        // Returns early when a preparation is already running; the request just queued is then
        // answered by that one.
        prepare();
        return;
    }
    // A recognition never starts a download, even while one is running.
    use(WhisperError::notInstalled());
}

void WhisperTranscriber::decode(const QString& filePath, const whisper::DecodingOptions& options,
                                std::function<void(const Outcome&)> completion) {
    // This callback runs at once or waits in the member pending_, so it captures this directly,
    // unlike the executor jobs with their QPointer.
    withPipeline([this, filePath, options, completion](const Preparation& prepared) {
        if (const auto* error = std::get_if<WhisperError>(&prepared)) {
            completion(failureOf(*error));
            return;
        }
        // The clock starts here, not at completion. A recognition that outlasts it finishes on its
        // own reference to the pipe.
        scheduleIdleUnload();
        recognise(std::get<0>(prepared), filePath, options,
                  [completion](const Recognition& recognition) {
                      if (const auto* error = std::get_if<WhisperError>(&recognition))
                          completion(failureOf(*error));
                      else
                          completion(Decoded{std::get<Recognised>(recognition).text,
                                             std::get<Recognised>(recognition).language});
                  });
    });
}

void WhisperTranscriber::transcribe(const QString& filePath,
                                    const whisper::DecodingOptions& options,
                                    std::function<void(const TextOutcome&)> completion) {
    // Unlike decode, this passes the WhisperError on whole, so the caller can still tell its kind.
    withPipeline([this, filePath, options, completion](const Preparation& prepared) {
        if (const auto* error = std::get_if<WhisperError>(&prepared)) {
            completion(*error);
            return;
        }
        scheduleIdleUnload();
        recognise(std::get<0>(prepared), filePath, options,
                  [completion](const Recognition& recognition) {
                      if (const auto* error = std::get_if<WhisperError>(&recognition))
                          completion(*error);
                      else
                          completion(std::get<Recognised>(recognition).text);
                  });
    });
}

void WhisperTranscriber::recognise(std::shared_ptr<const WhisperEngine::Pipeline> pipe,
                                   const QString& filePath, const whisper::DecodingOptions& options,
                                   std::function<void(const Recognition&)> done) {
    QPointer<WhisperTranscriber> self(this);
    executor_([self, pipe = std::move(pipe), filePath, options, done = std::move(done)] {
        // The lambda is called on the spot, so each failure can return early and still reach the
        // one postToMain below.
        Recognition recognition = [&]() -> Recognition {
            const auto samples = readWhisperAudio(filePath);
            if (!samples)
                return WhisperError::failed(fromUtf8(samples.error().message));
            const auto segments = pipe->transcribe(samples.value(), options);
            if (!segments)
                return WhisperError::failed(fromUtf8(segments.error().message));
            QStringList texts;
            for (const auto& segment : segments.value())
                texts << fromUtf8(segment.text);
            // Cleaned after joining, so emptiness is judged over the whole recording: one segment
            // with real words is enough to avoid the empty error.
            const QString text = SpokenText::from(texts.join(QLatin1Char(' ')));
            if (text.isEmpty())
                return WhisperError::empty();
            std::optional<QString> language;
            if (!segments->empty() && !segments->front().language.empty())
                language = Languages::primarySubtag(fromUtf8(segments->front().language));
            return Recognised{text, language};
        }();
        postToMain([self, recognition = std::move(recognition), done] {
            // When the transcriber has been destroyed meanwhile, done is not called at all.
            if (self)
                done(recognition);
        });
    });
}

bool WhisperTranscriber::isModelOnDisk(const QString& modelName) const {
    return WhisperModelFolder::hasModel(WhisperModelFolder::path(supportDirectory_, modelName));
}

std::optional<QString> WhisperTranscriber::whisperCode(const QString& localeIdentifier) {
    // The first piece between "-" and "_" separators that is not empty.
    QString piece;
    for (const QChar c : localeIdentifier) {
        if (c == QLatin1Char('-') || c == QLatin1Char('_')) {
            // Leading separators are skipped and the first one after some text ends the scan:
            // "-EN_us" yields "EN", returned as "en".
            if (!piece.isEmpty())
                break;
        } else {
            piece += c;
        }
    }
    if (piece.isEmpty())
        return std::nullopt;
    return piece.toLower();
}

QStringList WhisperTranscriber::supportedModels(const whisper::RecommendedModels& recommended) {
    QStringList models;
    for (const std::string& name : recommended.supported) {
        if (std::find(recommended.disabled.begin(), recommended.disabled.end(), name) ==
            recommended.disabled.end())
            models << fromUtf8(name);
    }
    // The default is added even if it is itself disabled, so the list always has an entry.
    if (models.isEmpty())
        models << fromUtf8(recommended.defaultModel);
    return models;
}

QStringList WhisperTranscriber::supportedModels() const {
    return supportedModels(engine_->recommendedModels());
}

} // namespace vesk
