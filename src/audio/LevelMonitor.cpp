/*
 * Turns the buffers of one input into level signals and keeps no audio. Levels are computed on the
 * capture thread and queued to the object's own thread, tagged with the generation that start()
 * read. stop() raises that generation, so calls still queued from an earlier capture are dropped
 * when they arrive.
 */
#include "audio/LevelMonitor.h"

#include "audio/Recorder.h"

namespace vesk {

LevelMonitor::LevelMonitor(AudioInput& input, QObject* parent) : QObject(parent), input_(input) {
}

LevelMonitor::~LevelMonitor() {
    // Once the capture is gone no buffer can reach this object any more.
    capture_.reset();
}

bool LevelMonitor::start(const QString& sourceId, AudioInput::OpenError* error) {
    stop();
    // Read after stop() has raised it, so both callbacks carry a number no earlier capture used.
    const std::uint64_t generation = generation_;
    CaptureCallbacks callbacks;
    // On the capture thread: the level is computed there, only the number crosses over.
    callbacks.onBuffer = [this, generation](std::span<const std::int16_t> samples,
                                            AudioFormat format) {
        const float level = Recorder::level(samples, format.channels);
        QMetaObject::invokeMethod(
            this, [this, generation, level] { deliver(generation, level); }, Qt::QueuedConnection);
    };
    callbacks.onDeviceGone = [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { lost(generation); }, Qt::QueuedConnection);
    };
    AudioInput::OpenResult opened =
        input_.open(sourceId, Recorder::kFramesPerBuffer, std::move(callbacks));
    QString detail;
    if (opened.error == AudioInput::OpenError::none && !opened.capture->start(&detail))
        opened.error = AudioInput::OpenError::failed;
    if (error)
        *error = opened.error;
    // The opened capture is still local here, so returning destroys it and the monitor stays
    // stopped.
    if (opened.error != AudioInput::OpenError::none)
        return false;
    capture_ = std::move(opened.capture);
    source_ = sourceId;
    return true;
}

void LevelMonitor::stop() {
    capture_.reset();
    source_.clear();
    ++generation_;
}

void LevelMonitor::deliver(std::uint64_t generation, float level) {
    if (generation == generation_ && capture_)
        emit levelChanged(level);
}

void LevelMonitor::lost(std::uint64_t generation) {
    if (generation != generation_ || !capture_)
        return;
    // Stopping first means a slot connected to inputLost() already finds isRunning() false and can
    // call start() itself.
    stop();
    emit inputLost();
}

} // namespace vesk
