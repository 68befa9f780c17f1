#pragma once

#include "platform/AudioInput.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace vesk {

// An audio server held in memory. A test lists sources, decides how opening and starting go,
// plays buffers into the capture that is currently running, and plugs devices in and out while
// someone watches.
class FakeAudioInput final : public AudioInput {
  public:
    struct Device {
        AudioSource source;
        AudioFormat format{48000, 2};
    };
    std::vector<Device> devices;
    QString error;             // when set, the server is unreachable: sources() and open() fail
    int unstableOpens = 0;     // this many next opens report a device format that differs
    QString startError;        // when set, start() fails with this text
    QStringList openedSources; // every source a capture was opened on ("" = the default)

    AudioSourceList sources() override;
    OpenResult open(const QString& sourceId, int framesPerBuffer,
                    CaptureCallbacks callbacks) override;
    // Its callback runs at once (on the caller's thread) on each change below.
    std::unique_ptr<AudioSourceWatch> watchSources(std::function<void()> onChange) override;

    // Whether a capture is open and started (buffers would flow).
    bool isCapturing() const;
    // Plays interleaved samples into the running capture as one buffer; false when none runs.
    bool deliver(const std::vector<std::int16_t>& samples);
    // The running capture's device goes away.
    void unplug();

    // A device is plugged in, or taken out (a capture open on it learns that it is gone); the
    // watches are told.
    void plug(Device device);
    void unplug(const QString& sourceId);
    // The server's default input becomes `sourceId` ("" = none); the watches are told.
    void setDefault(const QString& sourceId);
    // How many watches are open now.
    int watchCount() const { return static_cast<int>(watchers_.size()); }
    // The source the running capture was opened on ("" before any).
    QString capturingSource() const;

  private:
    friend class FakeAudioCapture;
    friend class FakeSourceWatch;
    void notifyWatchers();

    class FakeAudioCapture* current_ = nullptr;
    std::map<int, std::function<void()>> watchers_;
    int lastWatch_ = 0;
};

} // namespace vesk
