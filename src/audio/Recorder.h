#pragma once

#include "audio/WavWriter.h"
#include "platform/AudioInput.h"
#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <variant>

namespace vesk {

// Records one dictation at a time from an input device into a private WAV file, and reports
// the input level while it records. start(), finish() and cancel() run on the main thread;
// buffers are written on the capture thread under one lock.
class Recorder final : public QObject {
    Q_OBJECT
  public:
    static constexpr int kFramesPerBuffer = 2048;
    // Recordings older than this are left-overs of a crash and are swept at the next start.
    static constexpr Duration kStaleAge = std::chrono::hours(1);

    // What a finished recording yielded.
    struct Capture {
        enum class Kind { file, silence, none };
        Kind kind = Kind::none;
        QString path; // for `file`: the caller owns this file from now on

        static Capture file(QString path) { return {Kind::file, std::move(path)}; }
        static Capture silence() { return {Kind::silence, {}}; }
        static Capture none() { return {Kind::none, {}}; }
    };

    class RecorderError {
      public:
        enum class Kind { engineFailed, noInputDevice, formatUnstable };
        static RecorderError engineFailed(QString detail) { return {Kind::engineFailed, detail}; }
        static RecorderError noInputDevice() { return {Kind::noInputDevice, {}}; }
        static RecorderError formatUnstable() { return {Kind::formatUnstable, {}}; }

        Kind kind() const { return kind_; }
        QString detail() const { return detail_; }
        // The text the user sees, in the current language.
        QString description() const;

      private:
        RecorderError(Kind kind, QString detail) : kind_(kind), detail_(std::move(detail)) {}
        Kind kind_;
        QString detail_;
    };

    // The file the new recording writes, or why it could not start.
    struct StartResult {
        QString path;
        std::optional<RecorderError> error;
        bool ok() const { return !error; }
    };

    // `input` and `clock` must outlive the recorder.
    Recorder(AudioInput& input, const Clock& clock, QObject* parent = nullptr);
    ~Recorder() override;

    // Starts recording from the device `deviceUID`; nothing, "" or "system" mean the default
    // input, as does a device that is not present. A recording in progress is cancelled first.
    // `tap` receives every buffer written to the file, on the capture thread, until the
    // recording ends.
    StartResult start(const std::optional<QString>& deviceUID = std::nullopt, AudioTap tap = {});
    // Ends the recording: its file when at least one frame was written, else `silence` (and no
    // file is left behind); `none` when nothing was recording.
    Capture finish();
    // Ends the recording and deletes its file.
    void cancel();

    bool isRecording() const { return isRecording_; }
    // Frames written in the current (or last finished) recording, and their format.
    std::int64_t framesWritten() const;
    AudioFormat format() const { return format_; }

    // RMS of the first channel of interleaved samples, times 12, clamped to 0..1.
    static float level(std::span<const std::int16_t> samples, int channels);

  signals:
    // The level (0 to 1) of every captured buffer, and 0 when recording stops; always on the
    // main thread, so a late level may arrive after the final 0.
    void levelChanged(float level);
    // The input device went away during the recording (unplugged, server gone). The recording
    // stays open with what it captured, receives nothing more and ends with finish() or cancel().
    void inputLost();

  private:
    enum class Build { ready, unstable };
    // Opens a paused capture on the chosen device (or the default); `unstable` when the
    // device's format changed while the stream was being made.
    std::variant<Build, RecorderError> buildEngine(const std::optional<QString>& deviceUID);
    void append(std::span<const std::int16_t> samples, AudioFormat format);
    void postLevel(float level);
    void deviceGone(std::uint64_t generation);
    void teardown();
    void sweepStaleRecordings(const QString& folder);

    AudioInput& input_;
    const Clock& clock_;
    std::unique_ptr<AudioCapture> capture_;
    std::uint64_t generation_ = 0; // tells callbacks of an earlier capture from the current one
    QString recordingPath_;        // the file of the recording under way, until it is finished
    AudioFormat format_;
    bool isRecording_ = false;

    mutable std::mutex fileLock_; // guards the four fields below
    AudioTap tap_;
    WavWriter file_;
    QString filePath_; // where the first buffer creates the file; empty once torn down
    std::int64_t frames_ = 0;
};

} // namespace vesk
