/*
 * Drives the recorder over a fake audio input and a manual clock, and checks the WAV files, level
 * signals and errors that come out. A test calls start, pushes buffers in with deliver, and ends
 * with finish or cancel; finish tells apart a file, silence (started, but nothing arrived) and
 * none (not recording). Levels and loss notices are queued for the main thread, so they show up
 * only after the test delivers posted events. Recordings go to one folder, which the fixture
 * removes after each test so that leftovers cannot affect the next.
 */
#include "audio/Recorder.h"
#include "audio/RecordingFolder.h"
#include "fakes/FakeAudioInput.h"
#include "fakes/ManualClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

using namespace vesk;

using vesk::AudioFormat;
using vesk::FakeAudioInput;

namespace {

// Buffer sizes below are in frames; the number of samples is this times the channel count.
constexpr int kFrames = Recorder::kFramesPerBuffer;

// One buffer whose first channel is a square wave of the given RMS and whose other channels
// carry `otherChannels`.
std::vector<std::int16_t> buffer(int channels, double firstChannelRms,
                                 std::int16_t otherChannels = 0) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kFrames * channels), otherChannels);
    // A square wave's RMS equals its amplitude, so 0.05 becomes round(0.05 * 32768) = 1638, with
    // the sign flipping from frame to frame.
    const auto amplitude = static_cast<std::int16_t>(std::lround(firstChannelRms * 32768.0));
    for (int frame = 0; frame < kFrames; ++frame)
        samples[static_cast<std::size_t>(frame * channels)] =
            static_cast<std::int16_t>(frame % 2 ? amplitude : -amplitude);
    return samples;
}

// Neighbouring samples differ by one across channels as well as frames, so swapped channels or
// dropped and repeated samples show up in a comparison. Different starts tell two buffers apart.
std::vector<std::int16_t> ramp(int channels, int start) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kFrames * channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(start + static_cast<int>(i));
    return samples;
}

struct WavContents {
    SF_INFO info{};
    std::vector<std::int16_t> samples;
};

// A file that cannot be opened gives empty samples, so the caller's comparison fails instead of
// the helper crashing.
WavContents readWav(const QString& path) {
    WavContents wav;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &wav.info);
    if (!file)
        return wav;
    wav.samples.resize(static_cast<std::size_t>(wav.info.frames * wav.info.channels));
    sf_read_short(file, wav.samples.data(), static_cast<sf_count_t>(wav.samples.size()));
    sf_close(file);
    return wav;
}

// No event loop runs in these tests, so queued signals and notices wait until this call handles
// them on the test's thread.
void deliverQueuedCalls() {
    QCoreApplication::sendPostedEvents();
}

class RecorderTest : public ::testing::Test {
  protected:
    // The two devices differ in rate and channel count, so the header of a finished WAV reveals
    // which one was opened. The default is the second, at index 1, which some failure cases rely
    // on when they change it.
    RecorderTest() {
        input.devices = {
            {{"alsa_input.usb-mic", "USB Microphone", false}, {16000, 1}},
            {{"alsa_input.pci-analog", "Built-in Audio", true}, {48000, 2}},
        };
        QObject::connect(&recorder, &Recorder::levelChanged,
                         [this](float level) { levels.push_back(level); });
        folder = RecordingFolder::ensure();
    }
    // The recording is cancelled first, while its folder still exists; then the folder goes with
    // whatever a test left in it.
    ~RecorderTest() override {
        recorder.cancel();
        QDir(folder).removeRecursively();
    }
    QStringList recordings() const { return QDir(folder).entryList({"vesk-*"}, QDir::Files); }

    FakeAudioInput input;
    vesk::ManualClock clock;
    // Declared after the input and the clock it is built from, so that it is constructed after
    // them and destroyed before them.
    Recorder recorder{input, clock};
    std::vector<float> levels;
    QString folder;
};

TEST_F(RecorderTest, WritesEachBufferIntoAPrivateWavInTheDeviceFormat) {
    const auto started = recorder.start();
    ASSERT_TRUE(started.ok());
    EXPECT_TRUE(recorder.isRecording());
    const QFileInfo file(started.path);
    EXPECT_EQ(file.absolutePath(), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath("vesk"));
    // The name carries a UUID in capital letters without braces, which gives each recording a name
    // of its own.
    EXPECT_TRUE(QRegularExpression("^vesk-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.wav$")
                    .match(file.fileName())
                    .hasMatch())
        << file.fileName().toStdString();
    EXPECT_FALSE(file.exists()) << "the file is made by the first buffer";

    ASSERT_TRUE(input.deliver(ramp(2, 0)));
    ASSERT_TRUE(input.deliver(ramp(2, 5000)));
    // Frames are counted, not samples: two stereo buffers hold 4 * kFrames samples but count as 2
    // * kFrames.
    EXPECT_EQ(recorder.framesWritten(), 2 * kFrames);
    const Recorder::Capture capture = recorder.finish();
    EXPECT_FALSE(recorder.isRecording());

    ASSERT_EQ(capture.kind, Recorder::Capture::Kind::file);
    EXPECT_EQ(capture.path, started.path);
    const WavContents wav = readWav(capture.path);
    // The file keeps the default device's own 48 kHz stereo; nothing is resampled or mixed down at
    // this stage.
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(wav.info.samplerate, 48000);
    EXPECT_EQ(wav.info.channels, 2);
    std::vector<std::int16_t> expected = ramp(2, 0);
    const auto second = ramp(2, 5000);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(wav.samples, expected);

    // Qt reports owner bits twice, once for the file's owner and once for the current user, who
    // are the same here. Together they mean mode 0600.
    EXPECT_EQ(QFile::permissions(capture.path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // A finished file stays on disk for the caller, so the test removes it itself.
    QFile::remove(capture.path);
}

TEST_F(RecorderTest, FinishWithoutBuffersIsSilenceAndLeavesNoFile) {
    // Nothing was started, so there is no capture to report, not even a silent one.
    EXPECT_EQ(recorder.finish().kind, Recorder::Capture::Kind::none);
    recorder.cancel(); // harmless when idle

    ASSERT_TRUE(recorder.start().ok());
    // Started without a buffer is silence, and as the file is made by the first buffer there is
    // none to remove. This finish also ends the recording, so the next one answers none.
    EXPECT_EQ(recorder.finish().kind, Recorder::Capture::Kind::silence);
    EXPECT_EQ(recorder.finish().kind, Recorder::Capture::Kind::none);
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(RecorderTest, CancelAndRestartDeleteTheUnfinishedFile) {
    const auto first = recorder.start();
    ASSERT_TRUE(input.deliver(ramp(2, 0)));
    ASSERT_TRUE(QFile::exists(first.path));
    // Starting while a recording is open abandons it: its file is deleted and a new name is
    // chosen, without a cancel in between.
    const auto second = recorder.start();
    ASSERT_TRUE(second.ok());
    EXPECT_NE(second.path, first.path);
    EXPECT_FALSE(QFile::exists(first.path));

    ASSERT_TRUE(input.deliver(ramp(2, 0)));
    EXPECT_EQ(recorder.framesWritten(), kFrames) << "frames restart at zero";
    recorder.cancel();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(input.isCapturing());
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_EQ(recorder.finish().kind, Recorder::Capture::Kind::none);
}

TEST_F(RecorderTest, SweepsOnlyOurOwnRecordingsOlderThanAnHour) {
    // Ages are measured from the manual clock, not the system's, so the recorder has to judge file
    // times by the clock it was given.
    const QDateTime now = clock.currentDate();
    struct Case {
        const char* name;
        int ageSeconds;
        bool kept;
    };
    // The limit is inclusive: exactly 60 minutes is swept and 59 is kept. A modification time
    // ahead of the clock counts as recent. Both the vesk- prefix and the lower-case .wav ending
    // must match, so the .WAV and .m4a files stay although they are two hours old.
    const Case cases[] = {
        {"vesk-old.wav", 61 * 60, false},   {"vesk-hour.wav", 60 * 60, false},
        {"vesk-recent.wav", 59 * 60, true}, {"vesk-future.wav", -60, true},
        {"vesk-upper.WAV", 7200, true},     {"vesk-other.m4a", 7200, true},
        {"other.wav", 7200, true},
    };
    for (const Case& c : cases) {
        QFile file(QDir(folder).filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(
            file.setFileTime(now.addSecs(-c.ageSeconds), QFileDevice::FileModificationTime));
    }
    // The same name outside the private folder is never ours to delete.
    const QString outside = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath("vesk-old.wav");
    QFile outsideFile(outside);
    ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(outsideFile.setFileTime(now.addSecs(-7200), QFileDevice::FileModificationTime));

    // The sweep is part of start; no other call is needed to trigger it.
    ASSERT_TRUE(recorder.start().ok());
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(QDir(folder).filePath(c.name)), c.kept) << c.name;
    EXPECT_TRUE(QFile::exists(outside));
    QFile::remove(outside);
}

TEST_F(RecorderTest, LevelIsTheFirstChannelRmsTimesTwelveOnTheMainThread) {
    struct Case {
        double rms;
        float level;
    };
    // The level is RMS times 12, capped at 1: 0.05 gives 0.6 and 0.04 gives 0.48, while 0.1 would
    // give 1.2 and so reads 1.0.
    for (const Case c :
         {Case{0.0, 0.0f}, Case{0.05, 0.6f}, Case{0.04, 0.48f}, Case{0.1, 1.0f}, Case{0.5, 1.0f}}) {
        EXPECT_NEAR(Recorder::level(buffer(1, c.rms), 1), c.level, 0.001) << c.rms;
    }
    EXPECT_EQ(Recorder::level({}, 1), 0.0f);
    // A loud second channel does not count.
    EXPECT_EQ(Recorder::level(buffer(2, 0.0, 20000), 2), 0.0f);

    ASSERT_TRUE(recorder.start().ok());
    // The second channel is near full scale, yet the level must come out as 0.05 * 12 = 0.6 from
    // the first channel alone.
    ASSERT_TRUE(input.deliver(buffer(2, 0.05, 30000)));
    EXPECT_TRUE(levels.empty()) << "levels arrive through the main thread's queue";
    deliverQueuedCalls();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_NEAR(levels[0], 0.6f, 0.001);
    // Ending the recording queues a last level of zero, so a meter fed by this signal does not
    // stay at the last loudness.
    recorder.finish();
    deliverQueuedCalls();
    EXPECT_EQ(levels.back(), 0.0f);
}

TEST_F(RecorderTest, ChoosesTheDeviceOrFallsBackToTheDefault) {
    struct Case {
        std::optional<QString> uid;
        QString opened;
        int sampleRate;
    };
    // An empty source name means the default device. No choice, "system", an empty identifier and
    // one that is not plugged in all end there, and the 48 kHz of the built-in device confirms it.
    // Only the identifier of a present device is opened by name.
    const Case cases[] = {
        {std::nullopt, "", 48000},
        {QString("system"), "", 48000},
        {QString(""), "", 48000},
        {QString("alsa_input.usb-mic"), "alsa_input.usb-mic", 16000},
        {QString("alsa_input.unplugged"), "", 48000},
    };
    for (const Case& c : cases) {
        // Cleared so that the list holds just the opens of this start; a single entry shows that
        // the fallback is decided before opening, not by a failed first try.
        input.openedSources.clear();
        const auto started = recorder.start(c.uid);
        ASSERT_TRUE(started.ok()) << c.uid.value_or("(none)").toStdString();
        EXPECT_EQ(input.openedSources, QStringList{c.opened});
        // The buffer must fit the device that was opened: one channel for the USB microphone, two
        // for the built-in one.
        ASSERT_TRUE(input.deliver(ramp(recorder.format().channels, 0)));
        const auto capture = recorder.finish();
        EXPECT_EQ(readWav(capture.path).info.samplerate, c.sampleRate);
        QFile::remove(capture.path);
    }
}

TEST_F(RecorderTest, FailedStartsReportTheirErrorAndLeaveTheRecorderIdle) {
    struct Case {
        const char* what;
        std::function<void(FakeAudioInput&)> arrange;
        Recorder::RecorderError::Kind kind;
        QString description;
    };
    // Index 1 is the default device. Without its default flag the USB microphone is still there,
    // but it is not picked in its place, and a default with a rate of zero counts as no input at
    // all. Errors from the audio server or from starting the capture are appended to the message
    // as they come. unstableOpens sets how many opens in a row see the format move; two use up the
    // single retry.
    const Case cases[] = {
        {"no devices", [](FakeAudioInput& in) { in.devices.clear(); },
         Recorder::RecorderError::Kind::noInputDevice, "No microphone input is available."},
        {"no default", [](FakeAudioInput& in) { in.devices[1].source.isDefault = false; },
         Recorder::RecorderError::Kind::noInputDevice, "No microphone input is available."},
        {"zero rate",
         [](FakeAudioInput& in) {
             in.devices[1].format = {0, 2};
         },
         Recorder::RecorderError::Kind::noInputDevice, "No microphone input is available."},
        {"no server", [](FakeAudioInput& in) { in.error = "Connection refused"; },
         Recorder::RecorderError::Kind::engineFailed,
         "Could not start the microphone. Connection refused"},
        {"start refused", [](FakeAudioInput& in) { in.startError = "Access denied"; },
         Recorder::RecorderError::Kind::engineFailed,
         "Could not start the microphone. Access denied"},
        {"format moves twice", [](FakeAudioInput& in) { in.unstableOpens = 2; },
         Recorder::RecorderError::Kind::formatUnstable,
         "The microphone changed while Vesk was starting. Try again."},
    };
    // Each case gets its own input and recorder, so one arranged fault cannot leak into the next
    // case or into the fixture's recorder.
    for (const Case& c : cases) {
        FakeAudioInput failing;
        failing.devices = input.devices;
        c.arrange(failing);
        Recorder broken(failing, clock);
        const auto started = broken.start();
        ASSERT_FALSE(started.ok()) << c.what;
        EXPECT_EQ(started.error->kind(), c.kind) << c.what;
        EXPECT_EQ(started.error->description(), c.description) << c.what;
        EXPECT_FALSE(broken.isRecording()) << c.what;
        EXPECT_FALSE(failing.isCapturing()) << c.what;
        // A failed start leaves nothing to finish, so the answer is none rather than silence.
        EXPECT_EQ(broken.finish().kind, Recorder::Capture::Kind::none) << c.what;
    }
    EXPECT_TRUE(recordings().isEmpty());

    // A format that moves once is retried and then records.
    input.unstableOpens = 1;
    ASSERT_TRUE(recorder.start().ok());
    // The first attempt and its retry both count as opens.
    EXPECT_EQ(input.openedSources.size(), 2);
    EXPECT_TRUE(input.deliver(ramp(2, 0)));
}

TEST_F(RecorderTest, DeviceGoneKeepsWhatWasCapturedUntilFinish) {
    int lost = 0;
    QObject::connect(&recorder, &Recorder::inputLost, [&lost] { ++lost; });
    ASSERT_TRUE(recorder.start().ok());
    ASSERT_TRUE(input.deliver(ramp(2, 0)));
    // The loss is only queued here; the capture is stopped and inputLost emitted once the notice
    // is handled.
    input.unplug();
    deliverQueuedCalls();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(input.isCapturing());
    // The stopped capture refuses further buffers, so the file below holds exactly the one
    // delivered before the loss.
    EXPECT_FALSE(input.deliver(ramp(2, 0)));
    EXPECT_TRUE(recorder.isRecording()) << "the recording stays open until finish";

    const auto capture = recorder.finish();
    ASSERT_EQ(capture.kind, Recorder::Capture::Kind::file);
    EXPECT_EQ(readWav(capture.path).samples, ramp(2, 0));
    QFile::remove(capture.path);

    // Gone before anything arrived: silence.
    ASSERT_TRUE(recorder.start().ok());
    // The file is made by the first buffer, so losing the device this early leaves none behind.
    input.unplug();
    deliverQueuedCalls();
    EXPECT_EQ(recorder.finish().kind, Recorder::Capture::Kind::silence);
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(RecorderTest, ANoticeFromAnEarlierCaptureDoesNotStopTheNextOne) {
    ASSERT_TRUE(recorder.start().ok());
    input.unplug(); // queued, not yet handled
    // This start comes between the first capture's loss notice and its handling. If the notice
    // were not matched to the capture it came from, handling it below would stop the new one.
    ASSERT_TRUE(recorder.start().ok());
    deliverQueuedCalls();
    EXPECT_TRUE(input.isCapturing());
}

} // namespace
