#pragma once

#include "platform/AudioInput.h"

#include <cstdint>
#include <vector>

struct pa_stream;
struct pa_threaded_mainloop;

namespace vesk {

// One record stream of PulseAudioInput. Created corked and connected; the server's fragments are
// gathered into buffers of exactly `framesPerBuffer` frames before they are handed on.
class PulseAudioCapture final : public AudioCapture {
  public:
    // Takes over a reference to `stream`, which must be connected and ready.
    PulseAudioCapture(pa_threaded_mainloop* mainloop, pa_stream* stream, AudioFormat deviceFormat,
                      int framesPerBuffer, CaptureCallbacks callbacks);
    ~PulseAudioCapture() override;
    PulseAudioCapture(const PulseAudioCapture&) = delete;
    PulseAudioCapture& operator=(const PulseAudioCapture&) = delete;

    AudioFormat deviceFormat() const override { return deviceFormat_; }
    AudioFormat streamFormat() const override { return streamFormat_; }
    bool start(QString* error) override;
    void stop() override;

  private:
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    static void onState(pa_stream* stream, void* self);
    void readAvailable();
    void append(const std::int16_t* samples, std::size_t count);

    pa_threaded_mainloop* mainloop_;
    pa_stream* stream_;
    AudioFormat deviceFormat_;
    AudioFormat streamFormat_;
    CaptureCallbacks callbacks_;
    std::size_t samplesPerBuffer_;
    std::vector<std::int16_t> pending_; // samples not yet handed on; < one buffer
    bool goneReported_ = false;
};

} // namespace vesk
