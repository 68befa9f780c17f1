/*
 * Carries one dictation from the capture side to the decoder as jobs on the model's single worker.
 * The worker runs jobs in queue order, so the start, the buffers and the end reach the decoder in
 * the order they were called. Jobs queued by the live stream share its ownership and keep it alive
 * until they have run. A failure is only remembered when it happens; the handler given to finish()
 * hears of it at the end.
 */
#include "linux/PocketSphinxStream.h"

#include "linux/PocketSphinxModel.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace vesk {

namespace {
// This file's texts, under the context the catalogue knows them by.
struct PocketSphinxStreamTexts {
    Q_DECLARE_TR_FUNCTIONS(PocketSphinxStream)
};
} // namespace

// Only a claim number is taken here; the decoder itself is taken by the job begin() queues. The
// methods call shared_from_this(), so a shared_ptr must own the stream before they are used.
PocketSphinxStream::PocketSphinxStream(PocketSphinxModel& model, double maximumBacklogSeconds,
                                       std::shared_ptr<std::atomic<int>> openStreams)
    : model_(model), holder_(model.newLiveHolder()), maximumBacklogSeconds_(maximumBacklogSeconds),
      openStreams_(std::move(openStreams)) {
    ++*openStreams_;
}

PocketSphinxStream::~PocketSphinxStream() {
    // A stream dropped without finish() or cancel() still holds the decoder: it lets go, so
    // that a recording waiting for the decoder gets it.
    if (counted_) {
        --*openStreams_;
        // No shared_ptr can be made from a destructor, so the job carries the model and the claim
        // by value and never touches the stream.
        model_.enqueue([model = &model_, holder = holder_] { model->release(holder); });
    }
}

void PocketSphinxStream::begin(const QStringList& words) {
    model_.enqueue([self = shared_from_this(), words] {
        // A stream cancelled while it waited in the queue must not load the decoder for nothing.
        if (self->cancelled_ || self->failed_)
            return;
        self->loadError_ = self->model_.ensureLoaded();
        if (!self->loadError_.isEmpty()) {
            self->fail(QStringLiteral("the speech model could not be loaded"));
            return;
        }
        self->model_.startUtterance(self->holder_, words);
        self->started_ = true;
    });
}

void PocketSphinxStream::append(std::span<const std::int16_t> samples, AudioFormat format) {
    if (!format.isUsable() || samples.empty())
        return;
    // `samples` counts every channel: 9600 samples of stereo at 48000 Hz are 9600 / 2 / 48000 =
    // 0.1 s.
    const double seconds =
        static_cast<double>(samples.size()) / format.channels / format.sampleRate;
    bool fellBehind = false;
    {
        std::lock_guard lock(mutex_);
        if (ended_ || failed_)
            return;
        backlogSeconds_ += seconds;
        // Decoding fell behind the speaker: stop adding work; the file takes over.
        fellBehind = backlogSeconds_ > maximumBacklogSeconds_;
        if (fellBehind) {
            // Set at once, this makes the buffers still queued skip their decoding, so the job
            // giveUp() queues gets its turn soon. The buffer that crossed the limit is not queued.
            failed_ = true;
            failureReason_ =
                QStringLiteral("live recognition fell %1 s behind").arg(backlogSeconds_, 0, 'f', 1);
        }
    }
    if (fellBehind) {
        giveUp();
        return;
    }
    // The capture thread only copies the buffer; the worker does the rest.
    model_.enqueue([self = shared_from_this(),
                    buffer = std::vector<std::int16_t>(samples.begin(), samples.end()), format,
                    seconds] {
        {
            std::lock_guard lock(self->mutex_);
            // Taken off before any early return, so skipped buffers leave the backlog too.
            self->backlogSeconds_ -= seconds;
        }
        if (self->cancelled_ || self->failed_ || !self->started_)
            return;
        self->converted_.clear();
        if (!self->resampler_.process(buffer, format, self->converted_)) {
            self->fail(QStringLiteral("the audio could not be converted"));
            return;
        }
        self->model_.process(self->holder_, self->converted_);
    });
}

// Queued behind the buffers, so they are all dealt with before the result is collected. A second
// call, or one after cancel(), does nothing and its handler is not called.
void PocketSphinxStream::finish(SpeechReportHandler handler) {
    {
        std::lock_guard lock(mutex_);
        if (ended_)
            return;
        ended_ = true;
        handler_ = std::move(handler);
    }
    model_.enqueue([self = shared_from_this()] {
        SpeechReportHandler handler;
        {
            std::lock_guard lock(self->mutex_);
            // Moved out so that it runs without the mutex held; it is null when cancel() cleared
            // it first.
            handler = std::move(self->handler_);
        }
        if (self->cancelled_) {
            self->close();
            return;
        }
        // The resampler may still hold the last samples; they must be decoded before the utterance
        // ends. A failed flush falls into the failure branch below.
        if (!self->failed_ && self->started_) {
            self->converted_.clear();
            if (self->resampler_.flush(self->converted_))
                self->model_.process(self->holder_, self->converted_);
            else
                self->fail(QStringLiteral("the audio could not be converted"));
        }
        if (self->failed_ || !self->started_) {
            self->close();
            if (handler)
                handler(SpeechTaskReport::failure(
                    self->loadError_.isEmpty()
                        ? PocketSphinxStreamTexts::tr(
                              "Live recognition fell behind or failed; the recording is used.")
                        : self->loadError_));
            return;
        }
        // endUtterance() lets go of the decoder itself, so close() must find nothing left to
        // release and only lowers the stream count.
        self->started_ = false;
        SpeechRecognitionResult result = self->model_.endUtterance(self->holder_);
        self->close();
        if (handler)
            handler(SpeechTaskReport::finalResult(std::move(result)));
    });
}

void PocketSphinxStream::cancel() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        handler_ = nullptr;
    }
    // Only the first cancel queues the closing job.
    if (cancelled_.exchange(true))
        return;
    model_.enqueue([self = shared_from_this()] { self->close(); });
}

void PocketSphinxStream::giveUp() {
    // The recording will be decoded from its file after the release: the decoder lets go of
    // this utterance now and readies the recordings' search while the user still speaks.
    model_.enqueue([self = shared_from_this()] {
        // Clearing `started_` here keeps close() from releasing again and makes finish() report
        // the failure.
        if (self->cancelled_ || !std::exchange(self->started_, false))
            return;
        self->model_.release(self->holder_);
        self->model_.prepareForRecording();
    });
}

// The first reason is kept. Takes the mutex, which is not recursive, so callers must not hold it.
void PocketSphinxStream::fail(const QString& reason) {
    std::lock_guard lock(mutex_);
    if (!failed_.exchange(true))
        failureReason_ = reason;
}

QString PocketSphinxStream::failureReason() const {
    std::lock_guard lock(mutex_);
    return failed_ ? failureReason_ : QString();
}

// Can run more than once: each exchange lets its step happen a single time.
void PocketSphinxStream::close() {
    if (std::exchange(started_, false))
        model_.release(holder_);
    if (std::exchange(counted_, false))
        --*openStreams_;
}

} // namespace vesk
