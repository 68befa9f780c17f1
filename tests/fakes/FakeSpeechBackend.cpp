/*
 * Scripts speech recognition for tests. A recognizer comes from a registered locale or the default
 * one, and the tasks and streams it starts are recorded in the backend, where the test can inspect
 * and end them. Recognizers hold a plain reference to the backend, so it must outlive them.
 * Reports are delivered after the delivering function has released its lock, so a handler may call
 * back in, even from another thread.
 */
#include "fakes/FakeSpeechBackend.h"

namespace vesk {

namespace {
// Shares its flag with the StartedTask record, so a test can still see the cancellation after the
// task object is gone. Cancelling only sets the flag; it does not keep FakeSpeechBackend::finish()
// from calling the handler.
class FakeTask final : public SpeechRecognitionTask {
  public:
    explicit FakeTask(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
    void cancel() override { *cancelled_ = true; }

  private:
    std::shared_ptr<bool> cancelled_;
};
} // namespace

// Works on its own copy of the locale's setup, so a later addLocale() changes only recognizers
// handed out afterwards.
class FakeSpeechRecognizer final : public SpeechRecognizer {
  public:
    FakeSpeechRecognizer(FakeSpeechBackend& backend, FakeSpeechBackend::LocaleSetup setup)
        : backend_(backend), setup_(std::move(setup)) {}
    QString localeIdentifier() const override { return setup_.reportedAs; }
    bool isAvailable() const override { return setup_.available; }
    bool supportsOnDeviceRecognition() const override { return setup_.onDevice; }
    std::shared_ptr<SpeechRecognitionTask> recognize(const SpeechRequest& request,
                                                     SpeechReportHandler handler) override {
        // Replies are looked up by the reported identifier: if "en" is reported as "en-US", the
        // reply must be set for "en-US".
        return backend_.start(setup_.reportedAs, request, std::move(handler));
    }
    std::shared_ptr<SpeechStream> startStream(const SpeechRequest&) override {
        return backend_.startStream(setup_.reportedAs);
    }

  private:
    FakeSpeechBackend& backend_;
    FakeSpeechBackend::LocaleSetup setup_;
};

void FakeSpeechBackend::Stream::append(std::span<const std::int16_t> samples, AudioFormat) {
    std::lock_guard lock(mutex_);
    // Counts samples, not calls: appends of 160 and 80 give 240. Audio that comes after the stream
    // finished, was cancelled or failed is ignored.
    if (!finished_ && !cancelled_ && !failed_)
        samples_ += samples.size();
}

void FakeSpeechBackend::Stream::finish(SpeechReportHandler handler) {
    std::optional<SpeechTaskReport> reply;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        handler_ = std::move(handler);
        // Copied under the lock but delivered below, because end() takes the same non-recursive
        // mutex and would deadlock here.
        reply = reply_;
    }
    if (reply)
        end(*reply);
}

void FakeSpeechBackend::Stream::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    handler_ = nullptr;
}

bool FakeSpeechBackend::Stream::hasFailed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

void FakeSpeechBackend::Stream::end(const SpeechTaskReport& report) {
    SpeechReportHandler handler;
    {
        std::lock_guard lock(mutex_);
        // Taking the handler out means a second end() reports nothing. An end() before finish()
        // finds no handler either, and its report is lost.
        handler = std::exchange(handler_, nullptr);
    }
    if (handler)
        handler(report);
}

void FakeSpeechBackend::Stream::fallBehind() {
    std::lock_guard lock(mutex_);
    failed_ = true;
}

std::size_t FakeSpeechBackend::Stream::samplesHeard() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

bool FakeSpeechBackend::Stream::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool FakeSpeechBackend::Stream::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void FakeSpeechBackend::enableStreams(const QString& locale) {
    std::lock_guard lock(mutex_);
    streamLocales_ << locale;
}

void FakeSpeechBackend::setStreamReply(const QString& locale, SpeechTaskReport reply) {
    std::lock_guard lock(mutex_);
    streamReplies_.insert(locale, std::move(reply));
}

std::vector<FakeSpeechBackend::StartedStream> FakeSpeechBackend::streams() const {
    std::lock_guard lock(mutex_);
    return streams_;
}

std::shared_ptr<SpeechStream> FakeSpeechBackend::startStream(const QString& locale) {
    std::lock_guard lock(mutex_);
    if (!streamLocales_.contains(locale))
        return nullptr;
    auto stream = std::make_shared<Stream>();
    // The reply is fixed when the stream starts; setting another one later affects only new
    // streams.
    if (streamReplies_.contains(locale))
        stream->reply_ = streamReplies_.value(locale);
    streams_.push_back({locale, stream});
    return stream;
}

void FakeSpeechBackend::addLocale(const QString& requested, LocaleSetup setup) {
    std::lock_guard lock(mutex_);
    if (setup.reportedAs.isEmpty())
        setup.reportedAs = requested;
    locales_.insert(requested, setup);
}

void FakeSpeechBackend::setReply(const QString& locale, SpeechTaskReport reply) {
    std::lock_guard lock(mutex_);
    replies_.insert(locale, std::move(reply));
}

QStringList FakeSpeechBackend::supportedLocales() const {
    std::lock_guard lock(mutex_);
    // These are the requested identifiers in sorted order, not the reported ones.
    return locales_.keys();
}

std::shared_ptr<SpeechRecognizer> FakeSpeechBackend::recognizer(const QString& localeIdentifier) {
    std::lock_guard lock(mutex_);
    // Noted before the lookup, so requests for unknown locales show up too.
    requests_ << localeIdentifier;
    if (!locales_.contains(localeIdentifier))
        return nullptr;
    return std::make_shared<FakeSpeechRecognizer>(*this, locales_.value(localeIdentifier));
}

std::shared_ptr<SpeechRecognizer> FakeSpeechBackend::defaultRecognizer() {
    std::lock_guard lock(mutex_);
    requests_ << QStringLiteral("<default>");
    if (defaultLocale.isEmpty())
        return nullptr;
    // The default locale need not be registered: without an entry it is reported under its own
    // name, available and on-device.
    return std::make_shared<FakeSpeechRecognizer>(
        *this, locales_.value(defaultLocale, LocaleSetup{defaultLocale}));
}

std::shared_ptr<SpeechRecognitionTask> FakeSpeechBackend::start(const QString& locale,
                                                                const SpeechRequest& request,
                                                                SpeechReportHandler handler) {
    auto cancelled = std::make_shared<bool>(false);
    std::optional<SpeechTaskReport> reply;
    {
        std::lock_guard lock(mutex_);
        started_.push_back({locale, request, handler, cancelled});
        if (replies_.contains(locale))
            reply = replies_.value(locale);
    }
    // Runs before the task is returned, so the caller's handler must not rely on already having
    // it.
    if (reply)
        handler(*reply);
    return std::make_shared<FakeTask>(cancelled);
}

void FakeSpeechBackend::finish(size_t index, const SpeechTaskReport& report) {
    SpeechReportHandler handler;
    {
        std::lock_guard lock(mutex_);
        // An index that was not started throws std::out_of_range. The handler stays recorded, so
        // finishing a task twice calls it twice.
        handler = started_.at(index).handler;
    }
    handler(report);
}

std::vector<FakeSpeechBackend::StartedTask> FakeSpeechBackend::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

QStringList FakeSpeechBackend::recognizerRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

SpeechTaskReport FakeSpeechBackend::text(const QString& text, QList<float> confidences) {
    SpeechRecognitionResult result;
    result.formattedString = text;
    // Every confidence becomes a segment holding the whole text: "hi" with 0.2 and 0.8 gives two
    // "hi" segments, and an empty list gives none.
    for (const float confidence : confidences)
        result.segments.append({text, confidence});
    return SpeechTaskReport::finalResult(result);
}

} // namespace vesk
