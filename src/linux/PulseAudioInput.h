#pragma once

#include "platform/AudioInput.h"

#include <cstdint>
#include <functional>
#include <map>

struct pa_context;
struct pa_threaded_mainloop;

namespace vesk {

// The audio input of PulseAudio (and of PipeWire through its PulseAudio interface), through
// libpulse's threaded main loop. The loop's thread is the capture thread. The connection to the
// server is made on first use and made again after the server went away; the server is never
// started on demand. Captures and watches made here must be destroyed before this object.
class PulseAudioInput final : public AudioInput {
  public:
    PulseAudioInput();
    ~PulseAudioInput() override;
    PulseAudioInput(const PulseAudioInput&) = delete;
    PulseAudioInput& operator=(const PulseAudioInput&) = delete;

    AudioSourceList sources() override;
    OpenResult open(const QString& sourceId, int framesPerBuffer,
                    CaptureCallbacks callbacks) override;
    std::unique_ptr<AudioSourceWatch> watchSources(std::function<void()> onChange) override;

  private:
    class Watch;

    // With the loop locked: makes sure the context is connected. Returns an error text or "".
    QString connectLocked();
    // With the loop locked: the server's default source name, or "" when it has none.
    QString defaultSourceLocked();
    // With the loop locked: asks the server for the events the watches want, or for none.
    void subscribeLocked(bool wanted);
    void notifyWatchersLocked();
    void removeWatch(std::uint64_t id);

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    bool contextReady_ = false; // the context reached the server; guarded by the loop's lock
    // The watches' callbacks, by watch; guarded by the loop's lock.
    std::map<std::uint64_t, std::function<void()>> watchers_;
    std::uint64_t lastWatch_ = 0;
};

} // namespace vesk
