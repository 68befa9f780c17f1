#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// Sample rate and channel count of captured audio. Samples are always signed 16-bit,
// little-endian, interleaved.
struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;

    bool isUsable() const { return sampleRate > 0 && channels > 0; }
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// One input device of the audio server. Monitors of output devices are never listed.
struct AudioSource {
    QString id;   // the server's source name: stable across launches and reboots
    QString name; // what the user sees, e.g. "Built-in Audio Analog Stereo"; may be empty
    bool isDefault = false;
};

// What the audio server reported about its sources, or why it could not be asked.
struct AudioSourceList {
    std::vector<AudioSource> sources;
    QString error; // empty when the list was read
};

// An open capture stream. It is created paused; start() lets buffers flow. Destroying it stops
// it: once the destructor (or stop()) returns, no callback of this stream runs any more.
class AudioCapture {
  public:
    virtual ~AudioCapture() = default;

    // The format the device itself reports, and the format this stream delivers. They differ
    // only when the device changed while the stream was being set up.
    virtual AudioFormat deviceFormat() const = 0;
    virtual AudioFormat streamFormat() const = 0;

    // Starts the flow of buffers. On failure returns false and sets `error` to the server's
    // description.
    virtual bool start(QString* error) = 0;
    // Stops the flow; idempotent. Must be called from outside the capture thread.
    virtual void stop() = 0;
};

// What a capture stream calls, both on the capture thread (never the main thread).
struct CaptureCallbacks {
    // One buffer of exactly the requested number of frames, interleaved, in streamFormat().
    std::function<void(std::span<const std::int16_t> samples, AudioFormat format)> onBuffer;
    // The device went away (unplugged, server gone, module unloaded). No buffer follows.
    std::function<void()> onDeviceGone;
};

// Receives a copy of every captured buffer besides the recording's file (on the capture thread;
// it must return at once).
using AudioTap = std::function<void(std::span<const std::int16_t> samples, AudioFormat format)>;

// Watches the audio server's input devices for as long as it lives. Once its destructor
// returns, its callback never runs again.
class AudioSourceWatch {
  public:
    virtual ~AudioSourceWatch() = default;
};

// Access to the audio server's input devices.
class AudioInput {
  public:
    enum class OpenError { none, noDevice, failed };
    struct OpenResult {
        std::unique_ptr<AudioCapture> capture; // set on success
        OpenError error = OpenError::none;
        QString detail; // the server's description when `error` is `failed`
    };

    virtual ~AudioInput() = default;

    // The input devices in the server's order, queried afresh on every call.
    virtual AudioSourceList sources() = 0;

    // Opens a paused capture stream on the source named `sourceId`, or on the server's default
    // input when `sourceId` is empty, in the device's native rate and channel count.
    // `noDevice`: that source does not exist, or there is no default input (a default that is
    // the monitor of an output counts as none).
    virtual OpenResult open(const QString& sourceId, int framesPerBuffer,
                            CaptureCallbacks callbacks) = 0;

    // Calls `onChange` whenever an input device is plugged in or removed, the default input
    // changes, or the server goes away, until the returned watch is destroyed. It is called on
    // the server's thread with the input busy: it must return at once and must not call back
    // into this input (post to the main thread and read sources() there). Nothing: this input
    // cannot watch, and its list is only as fresh as the last sources().
    virtual std::unique_ptr<AudioSourceWatch> watchSources(std::function<void()> onChange) {
        (void)onChange;
        return nullptr;
    }
};

} // namespace vesk
