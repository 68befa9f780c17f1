#pragma once

#include "platform/AudioInput.h"

struct pa_context;
struct pa_threaded_mainloop;

namespace vesk {

// The audio input of PulseAudio (and of PipeWire through its PulseAudio interface), through
// libpulse's threaded main loop. The loop's thread is the capture thread. The connection to the
// server is made on first use and made again after the server went away; the server is never
// started on demand. Captures opened here must be destroyed before this object.
class PulseAudioInput final : public AudioInput {
  public:
    PulseAudioInput();
    ~PulseAudioInput() override;
    PulseAudioInput(const PulseAudioInput&) = delete;
    PulseAudioInput& operator=(const PulseAudioInput&) = delete;

    AudioSourceList sources() override;
    OpenResult open(const QString& sourceId, int framesPerBuffer,
                    CaptureCallbacks callbacks) override;

  private:
    // With the loop locked: makes sure the context is connected. Returns an error text or "".
    QString connectLocked();
    // With the loop locked: the server's default source name, or "" when it has none.
    QString defaultSourceLocked();

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
};

} // namespace vesk
