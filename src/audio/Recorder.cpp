/*
 * Records a capture into a WAV file that the first buffer creates. start() opens the device and
 * sets the path and the tap before the capture runs; append() then writes on the capture thread
 * under fileLock_. finish() and cancel() both go through teardown(), which ends the capture before
 * it closes the file. Levels and device loss are queued to the main thread, and a loss carries a
 * generation number so that one from an earlier capture is ignored.
 */
#include "audio/Recorder.h"

#include "audio/AudioDevices.h"
#include "audio/RecordingFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace vesk {

QString Recorder::RecorderError::description() const {
    switch (kind_) {
    case Kind::engineFailed:
        //: %1: why, as the audio server says it.
        return QCoreApplication::translate("Recorder", "Could not start the microphone. %1")
            .arg(detail_);
    case Kind::noInputDevice:
        return QCoreApplication::translate("Recorder", "No microphone input is available.");
    case Kind::formatUnstable:
        return QCoreApplication::translate(
            "Recorder", "The microphone changed while Vesk was starting. Try again.");
    }
    return {};
}

Recorder::Recorder(AudioInput& input, const Clock& clock, QObject* parent)
    : QObject(parent), input_(input), clock_(clock) {
}

Recorder::~Recorder() {
    // Once the capture is gone no buffer can reach this object any more.
    capture_.reset();
}

Recorder::StartResult Recorder::start(const std::optional<QString>& deviceUID, AudioTap tap) {
    if (isRecording_)
        cancel();
    const QString folder = RecordingFolder::ensure();
    if (!folder.isEmpty())
        sweepStaleRecordings(folder);

    auto built = buildEngine(deviceUID);
    // One more try when the stream's and the device's formats differed; buildEngine() drops the
    // first capture before it opens the second.
    if (std::holds_alternative<Build>(built) && std::get<Build>(built) == Build::unstable)
        built = buildEngine(deviceUID);
    if (auto* error = std::get_if<RecorderError>(&built))
        return {{}, *error};
    // An error has been returned above, so the variant holds a Build here and std::get cannot
    // throw.
    if (std::get<Build>(built) == Build::unstable) {
        capture_.reset();
        return {{}, RecorderError::formatUnstable()};
    }
    // Tested after the device, so a missing microphone is reported ahead of a missing folder.
    if (folder.isEmpty()) {
        capture_.reset();
        return {{},
                RecorderError::engineFailed(QCoreApplication::translate(
                    "Recorder", "There is no private folder to record into."))};
    }

    const QString path = folder + QStringLiteral("/vesk-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".wav");
    {
        // Set before the capture starts, because a buffer may arrive as soon as it runs. The frame
        // count is cleared here and not in teardown(), so finish() can still read it afterwards.
        std::lock_guard lock(fileLock_);
        file_.close();
        frames_ = 0;
        filePath_ = path;
        tap_ = std::move(tap);
    }
    recordingPath_ = path;
    format_ = capture_->streamFormat();

    QString error;
    if (!capture_->start(&error)) {
        capture_.reset();
        {
            std::lock_guard lock(fileLock_);
            filePath_.clear();
            tap_ = nullptr;
        }
        recordingPath_.clear();
        return {{}, RecorderError::engineFailed(error)};
    }
    isRecording_ = true;
    return {path, std::nullopt};
}

std::variant<Recorder::Build, Recorder::RecorderError>
Recorder::buildEngine(const std::optional<QString>& deviceUID) {
    capture_.reset();
    // Raised for each attempt, so a loss reported by a first, unstable capture does not stop the
    // second one.
    const std::uint64_t generation = ++generation_;
    CaptureCallbacks callbacks;
    callbacks.onBuffer = [this](std::span<const std::int16_t> samples, AudioFormat format) {
        append(samples, format);
    };
    callbacks.onDeviceGone = [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { deviceGone(generation); }, Qt::QueuedConnection);
    };

    // An unknown or unplugged device records from the default input, without an error.
    QString source;
    if (deviceUID)
        source = AudioDevices::deviceID(input_, *deviceUID).value_or(QString());
    // The callbacks are passed without a move, since the second open() below may need them again.
    auto opened = input_.open(source, kFramesPerBuffer, callbacks);
    if (opened.error == AudioInput::OpenError::noDevice && !source.isEmpty())
        opened = input_.open(QString(), kFramesPerBuffer, callbacks); // it just went away
    switch (opened.error) {
    case AudioInput::OpenError::none:
        break;
    case AudioInput::OpenError::noDevice:
        return RecorderError::noInputDevice();
    case AudioInput::OpenError::failed:
        return RecorderError::engineFailed(opened.detail);
    }
    capture_ = std::move(opened.capture);
    if (!capture_->streamFormat().isUsable())
        return RecorderError::noInputDevice();
    if (capture_->streamFormat() != capture_->deviceFormat())
        return Build::unstable;
    return Build::ready;
}

void Recorder::append(std::span<const std::int16_t> samples, AudioFormat format) {
    // Uses no shared state, so it stays outside the lock.
    const float bufferLevel = level(samples, format.channels);
    {
        std::lock_guard lock(fileLock_);
        // The file is made by the first buffer, so it takes that buffer's format. A failure is
        // tried again with the next buffer.
        if (!file_.isOpen() && !filePath_.isEmpty())
            file_.open(filePath_, format);
        if (file_.isOpen() && file_.write(samples)) {
            // The size counts the values of all channels: 4096 stereo samples add 2048 frames. A
            // buffer that could not be written adds nothing and does not reach the tap. The tap
            // runs with fileLock_ held, so it must not call framesWritten(), which takes the same
            // lock.
            frames_ += static_cast<std::int64_t>(samples.size()) / format.channels;
            // Only what the file holds: the live recognition hears the same audio.
            if (tap_)
                tap_(samples, format);
        }
    }
    postLevel(bufferLevel);
}

void Recorder::postLevel(float value) {
    // Queued to this object's (the main) thread; dropped if the recorder is gone by then.
    QMetaObject::invokeMethod(
        this, [this, value] { emit levelChanged(value); }, Qt::QueuedConnection);
}

float Recorder::level(std::span<const std::int16_t> samples, int channels) {
    if (channels <= 0 || samples.size() < static_cast<std::size_t>(channels))
        return 0;
    // At least 1 after the check above, so the mean below never divides by zero.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double sample = samples[i * static_cast<std::size_t>(channels)] / 32768.0;
        sum += sample * sample;
    }
    const double rms = std::sqrt(sum / static_cast<double>(frames));
    // A constant sample value of 1638 gives an RMS of about 0.05 and a level of about 0.6. From an
    // RMS of 1/12, about 0.083, the level stays at 1.
    return static_cast<float>(std::clamp(rms * 12.0, 0.0, 1.0));
}

Recorder::Capture Recorder::finish() {
    if (!isRecording_)
        return Capture::none();
    // Comes first: after it no buffer can raise the frame count, and the file is closed before its
    // path goes to the caller.
    teardown();
    // Empties the member, so a later cancel() cannot delete the file the caller now owns.
    const QString path = std::exchange(recordingPath_, QString());
    const std::int64_t frames = framesWritten();
    if (frames > 0 && !path.isEmpty())
        return Capture::file(path);
    // A file can exist without a counted frame, when it was created but the write failed. If none
    // was created, remove() just returns false.
    if (!path.isEmpty())
        QFile::remove(path);
    return Capture::silence();
}

void Recorder::cancel() {
    if (!isRecording_ && recordingPath_.isEmpty())
        return;
    teardown();
    if (!recordingPath_.isEmpty())
        QFile::remove(recordingPath_);
    recordingPath_.clear();
}

std::int64_t Recorder::framesWritten() const {
    std::lock_guard lock(fileLock_);
    return frames_;
}

void Recorder::teardown() {
    // Done before taking fileLock_: a running append() needs that lock to finish, so ending the
    // capture while holding it could leave the two waiting for each other.
    capture_.reset();
    // Makes a deviceGone() call that is still queued out of date.
    ++generation_;
    isRecording_ = false;
    {
        std::lock_guard lock(fileLock_);
        file_.close(); // everything written so far stays on disk, with a final header
        filePath_.clear();
        tap_ = nullptr;
    }
    postLevel(0);
}

void Recorder::deviceGone(std::uint64_t generation) {
    // A call queued before teardown() carries an old number, so a recording started since then
    // keeps running.
    if (generation != generation_ || !capture_)
        return;
    // The recording stays open with what it captured; finish() or cancel() ends it.
    capture_->stop();
    emit inputLost();
}

void Recorder::sweepStaleRecordings(const QString& folder) {
    const QDateTime cutoff = clock_.currentDate().addMSecs(-static_cast<qint64>(kStaleAge.count()));
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // Matches the names start() gives its files; anything else in the folder is left alone.
        if (!entry.fileName().startsWith(QLatin1String("vesk-")) ||
            entry.suffix() != QLatin1String("wav"))
            continue;
        const QDateTime modified = entry.lastModified();
        // At 12:00 a file last written at 11:30 stays and one from 10:59 goes. A file without a
        // valid time counts as stale.
        if (modified.isValid() && modified > cutoff)
            continue;
        QFile::remove(entry.filePath());
    }
}

} // namespace vesk
