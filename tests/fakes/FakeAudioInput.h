#pragma once

#include "platform/AudioInput.h"

#include <QStringList>
#include <cstdint>
#include <vector>

namespace vesk {

// An audio server held in memory. A test lists sources, decides how opening and starting go,
// and plays buffers into the capture that is currently running.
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

    // Whether a capture is open and started (buffers would flow).
    bool isCapturing() const;
    // Plays interleaved samples into the running capture as one buffer; false when none runs.
    bool deliver(const std::vector<std::int16_t>& samples);
    // The running capture's device goes away.
    void unplug();

  private:
    friend class FakeAudioCapture;
    class FakeAudioCapture* current_ = nullptr;
};

} // namespace vesk
