#pragma once

#include "platform/AudioInput.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace vesk {

// Listens to one input device without recording it and reports its level, computed as the
// recorder computes the level the floating bar shows (Recorder::level over buffers of
// Recorder::kFramesPerBuffer frames), so the two agree. Nothing is written anywhere. Main thread.
class LevelMonitor final : public QObject {
    Q_OBJECT
  public:
    // `input` must outlive the monitor.
    explicit LevelMonitor(AudioInput& input, QObject* parent = nullptr);
    ~LevelMonitor() override;

    // Listens to `sourceId` ("" = the server's default input) instead of whatever it listened
    // to before. False, with the reason in `error`, when the device cannot be opened: `noDevice`
    // when there is no such input.
    bool start(const QString& sourceId, AudioInput::OpenError* error = nullptr);
    // Stops listening; no level of the earlier device arrives after this.
    void stop();

    bool isRunning() const { return capture_ != nullptr; }
    // The device listened to ("" = the default), while running.
    QString source() const { return source_; }

  signals:
    // The level (0 to 1) of every buffer heard; on the main thread.
    void levelChanged(float level);
    // The device went away while listening; the monitor has stopped.
    void inputLost();

  private:
    void deliver(std::uint64_t generation, float level);
    void lost(std::uint64_t generation);

    AudioInput& input_;
    std::unique_ptr<AudioCapture> capture_;
    QString source_;
    std::uint64_t generation_ = 0; // tells a late call of an earlier capture from the current one
};

} // namespace vesk
