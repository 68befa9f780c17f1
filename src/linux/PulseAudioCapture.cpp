/*
 * Turns a connected, corked record stream into equal-sized buffers of 16-bit samples. start()
 * uncorks the stream; from then on PulseAudio's loop thread calls onRead(), which drains the
 * stream through readAvailable() into append(), and append() calls onBuffer. A stream that fails
 * is reported through onDeviceGone, at most once. The loop's lock guards the state shared by the
 * caller's thread and the loop thread, so the callbacks run with it held. stop() is final: it
 * releases the stream, and a later start() fails.
 */
#include "linux/PulseAudioCapture.h"

#include "linux/PulseLoopLock.h"

#include <QCoreApplication>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>

#include <algorithm>
#include <cstring>

namespace vesk {

// Takes no lock itself, so the caller must hold the loop's lock while the callbacks are swapped.
// framesPerBuffer must be positive, or append() would make no progress.
PulseAudioCapture::PulseAudioCapture(pa_threaded_mainloop* mainloop, pa_stream* stream,
                                     AudioFormat deviceFormat, int framesPerBuffer,
                                     CaptureCallbacks callbacks)
    : mainloop_(mainloop), stream_(stream), deviceFormat_(deviceFormat),
      callbacks_(std::move(callbacks)) {
    // The spec is read back from the stream because the server may have settled on another rate or
    // channel count than was asked for.
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
    streamFormat_ = {static_cast<int>(spec->rate), spec->channels};
    // Counted in samples, not frames: 480 frames of stereo make 960.
    samplesPerBuffer_ = static_cast<std::size_t>(framesPerBuffer) *
                        static_cast<std::size_t>(std::max(1, streamFormat_.channels));
    pending_.reserve(samplesPerBuffer_ * 2);
    pa_stream_set_read_callback(stream_, &PulseAudioCapture::onRead, this);
    pa_stream_set_state_callback(stream_, &PulseAudioCapture::onState, this);
}

PulseAudioCapture::~PulseAudioCapture() {
    stop();
}

bool PulseAudioCapture::start(QString* error) {
    PulseLoopLock lock(mainloop_);
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        if (error)
            *error = QCoreApplication::translate("PulseAudioCapture",
                                                 "The input device is no longer available.");
        return false;
    }
    struct Done {
        pa_threaded_mainloop* loop;
        // Stays -1 if the request is refused or cancelled before the callback runs, so both count
        // as failure below.
        int success = -1;
    } done{mainloop_};
    pa_operation* op = pa_stream_cork(
        stream_, 0,
        [](pa_stream*, int success, void* data) {
            auto* d = static_cast<Done*>(data);
            d->success = success;
            pa_threaded_mainloop_signal(d->loop, 0);
        },
        &done);
    if (op) {
        // The wait releases the lock so the loop thread can run the callback. It must last until
        // the operation ends, since the callback writes to `done` on this stack.
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(mainloop_);
        pa_operation_unref(op);
    }
    if (done.success != 1) {
        if (error)
            *error =
                QString::fromUtf8(pa_strerror(pa_context_errno(pa_stream_get_context(stream_))));
        return false;
    }
    return true;
}

void PulseAudioCapture::stop() {
    PulseLoopLock lock(mainloop_);
    if (!stream_)
        return;
    // Callbacks go first, so that our own disconnect is not reported as a lost device.
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseAudioCapture::onState(pa_stream* stream, void* self) {
    auto* capture = static_cast<PulseAudioCapture*>(self);
    // Wakes a start() that is waiting, so it looks at its operation again when the stream fails.
    pa_threaded_mainloop_signal(capture->mainloop_, 0);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // FAILED: the source was removed or the server died. TERMINATED only follows our own
    // disconnect, after which this callback is no longer installed.
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !capture->goneReported_) {
        capture->goneReported_ = true;
        if (capture->callbacks_.onDeviceGone)
            capture->callbacks_.onDeviceGone();
    }
}

void PulseAudioCapture::onRead(pa_stream*, std::size_t, void* self) {
    static_cast<PulseAudioCapture*>(self)->readAvailable();
}

void PulseAudioCapture::readAvailable() {
    for (;;) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0)
            return;
        const std::size_t count = bytes / sizeof(std::int16_t);
        if (data) {
            append(static_cast<const std::int16_t*>(data), count);
        } else {
            // A hole: the server lost audio here. Silence keeps the timing of what follows.
            const std::vector<std::int16_t> silence(count, 0);
            append(silence.data(), count);
        }
        // Drop only after append(), which reads the fragment in place; a hole has to be dropped
        // too, or the next peek would return it again.
        pa_stream_drop(stream_);
    }
}

// With 960 samples per buffer, 200 pending and 2000 arriving, 760 complete the pending buffer, 960
// go straight through and 280 wait for the next call. onBuffer's samples are valid only during the
// call.
void PulseAudioCapture::append(const std::int16_t* samples, std::size_t count) {
    while (count > 0) {
        // Hand on whole buffers straight from the server's memory when nothing is pending.
        if (pending_.empty() && count >= samplesPerBuffer_) {
            if (callbacks_.onBuffer)
                callbacks_.onBuffer({samples, samplesPerBuffer_}, streamFormat_);
            samples += samplesPerBuffer_;
            count -= samplesPerBuffer_;
            continue;
        }
        const std::size_t take = std::min(count, samplesPerBuffer_ - pending_.size());
        pending_.insert(pending_.end(), samples, samples + take);
        samples += take;
        count -= take;
        if (pending_.size() == samplesPerBuffer_) {
            if (callbacks_.onBuffer)
                callbacks_.onBuffer({pending_.data(), pending_.size()}, streamFormat_);
            pending_.clear();
        }
    }
}

} // namespace vesk
