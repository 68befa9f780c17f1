/*
 * Writes known samples into a virtual microphone and checks what Recorder, capturing through
 * PulseAudioInput, leaves in its file. The fixture makes one speech clip per test and skips the
 * test when there is no audio server. The recording tests start the recorder before they write
 * samples, run the event loop in waitUntil until enough frames or a signal have arrived, then
 * finish and read the file back. For speech, the recording is first aligned with what was sent,
 * since it may begin before or after the first sample.
 */
#include "PipeMicrophone.h"

#include "audio/AudioDevices.h"
#include "audio/Recorder.h"
#include "linux/PulseAudioInput.h"
#include "platform/QtScheduler.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>

using namespace vesk;

namespace {

// sf_open fills `info`, whose frames times channels gives the buffer size; callers pass it zeroed,
// as libsndfile asks for when reading. A file that cannot be opened gives an empty vector, so the
// caller's checks on the samples fail instead.
std::vector<std::int16_t> readSamples(const QString& path, SF_INFO* info) {
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, info);
    if (!file)
        return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info->frames * info->channels));
    sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return samples;
}

// Lets the main thread handle queued calls until `done` or a deadline (the server is real, so
// this waits for real audio, not for logic).
template <typename Condition> bool waitUntil(Condition done, int milliseconds = 5000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met by the last batch of events counts even
    // when the deadline has passed.
    return done();
}

// Where `sent` starts in `recorded`, found from its first non-silent stretch; -1 when absent.
std::ptrdiff_t offsetOf(const std::vector<std::int16_t>& sent,
                        const std::vector<std::int16_t>& recorded) {
    const auto firstSound = std::find_if(sent.begin(), sent.end(), [](auto s) { return s != 0; });
    const std::ptrdiff_t start = firstSound - sent.begin();
    // All-silent input ends up here too, with firstSound at the end; otherwise the search below
    // would read past the samples.
    if (sent.end() - firstSound < 256)
        return -1;
    const auto found = std::search(recorded.begin(), recorded.end(), firstSound, firstSound + 256);
    // If the first sound is sample 300 of `sent` and turns up at 1300, the offset is 1000. Found
    // at 100 it is -200: the capture began 200 samples into the clip.
    return found == recorded.end() ? -1 : (found - recorded.begin()) - start;
}

// How many samples from `offset` on agree with `sent`, and whether every overlapping one does.
std::ptrdiff_t matchingSamples(const std::vector<std::int16_t>& sent,
                               const std::vector<std::int16_t>& recorded, std::ptrdiff_t offset,
                               bool* allEqual) {
    std::ptrdiff_t matched = 0;
    *allEqual = true;
    // With an offset of -200 the loop starts at i = 200, which keeps the index into `recorded`
    // from going below 0.
    for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(0, -offset);
         i < static_cast<std::ptrdiff_t>(sent.size()) &&
         offset + i < static_cast<std::ptrdiff_t>(recorded.size());
         ++i) {
        if (recorded[static_cast<std::size_t>(offset + i)] != sent[static_cast<std::size_t>(i)])
            *allEqual = false;
        else
            ++matched;
    }
    // With no overlap at all `allEqual` stays true, so a caller has to check this count as well.
    return matched;
}

class PulseRecordingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testenv::hasAudioServer())
            GTEST_SKIP() << "no audio server (run under scripts/test-session)";
        speech = speechSamples("Vesk records what you say, sample for sample.");
        // More than a second at 16 kHz, and enough for the 8292 samples that the unloading test
        // cuts from the front.
        ASSERT_GT(speech.size(), 16000u) << "espeak-ng produced no speech";
    }

    vesk::PulseAudioInput input;
    vesk::SystemClock clock;
    std::vector<std::int16_t> speech;
};

TEST_F(PulseRecordingTest, ListsMicrophonesWithTheDefaultButNoMonitors) {
    PipeMicrophone mic(testenv::root(), "list");
    ASSERT_TRUE(mic.isLoaded());
    const vesk::AudioSourceList list = input.sources();
    ASSERT_TRUE(list.error.isEmpty()) << list.error.toStdString();
    QStringList ids;
    for (const auto& source : list.sources) {
        ids << source.id;
        EXPECT_FALSE(source.id.endsWith(".monitor")) << source.id.toStdString();
        // Checked for each source, so a second source wrongly marked as default fails as well as a
        // default that is not marked.
        EXPECT_EQ(source.isDefault, source.id == pactl({"get-default-source"}));
    }
    EXPECT_TRUE(ids.contains(mic.sourceName()));
    EXPECT_TRUE(ids.contains(pactl({"get-default-source"})));
    // The same identifier is looked up before and after unloading: it resolves to itself while the
    // source exists and to nothing once it is gone.
    EXPECT_EQ(AudioDevices::deviceID(input, mic.sourceName()), mic.sourceName());
    mic.unload();
    EXPECT_EQ(AudioDevices::deviceID(input, mic.sourceName()), std::nullopt);
}

TEST_F(PulseRecordingTest, SpeechComesBackSampleForSampleWithALevel) {
    PipeMicrophone mic(testenv::root(), "speech");
    ASSERT_TRUE(mic.isLoaded());
    Recorder recorder(input, clock);
    float peak = 0;
    QObject::connect(&recorder, &Recorder::levelChanged,
                     [&peak](float level) { peak = std::max(peak, level); });

    const Recorder::StartResult started = recorder.start(mic.sourceName());
    ASSERT_TRUE(started.ok()) << started.error->description().toStdString();
    EXPECT_EQ(recorder.format(), (vesk::AudioFormat{16000, 1}));
    // Silence after the speech pushes its last samples through however the server and the
    // capture cut the stream into buffers (neither holds back a whole buffer's worth), so the
    // wait ends on the speech having arrived, not on how it was buffered.
    std::vector<std::int16_t> spoken = speech;
    spoken.resize(speech.size() + 2 * Recorder::kFramesPerBuffer, 0);
    ASSERT_TRUE(mic.write(spoken));
    // Integer division rounds down to whole buffers: with a buffer of 2048 frames, 20000 samples
    // would give 9 * 2048 = 18432.
    const auto wholeBuffers = static_cast<std::int64_t>(speech.size()) /
                              Recorder::kFramesPerBuffer * Recorder::kFramesPerBuffer;
    const auto speechFrames = static_cast<std::int64_t>(speech.size());
    EXPECT_TRUE(waitUntil([&] { return recorder.framesWritten() >= speechFrames; }))
        << recorder.framesWritten() << " of " << speechFrames;
    const Recorder::Capture capture = recorder.finish();
    waitUntil([&] { return peak > 0.0f; }); // levels arrive queued on this thread

    ASSERT_EQ(capture.kind, Recorder::Capture::Kind::file);
    SF_INFO info{};
    const std::vector<std::int16_t> recorded = readSamples(capture.path, &info);
    // Removed before the checks, so a failing one leaves no recording behind.
    QFile::remove(capture.path);
    EXPECT_EQ(info.samplerate, 16000);
    EXPECT_EQ(info.channels, 1);
    const std::ptrdiff_t offset = offsetOf(speech, recorded);
    ASSERT_GE(offset + static_cast<std::ptrdiff_t>(speech.size()), 0) << "speech not found";
    bool allEqual = false;
    const std::ptrdiff_t matched = matchingSamples(speech, recorded, offset, &allEqual);
    EXPECT_TRUE(allEqual);
    // Once the wait has succeeded the file holds at least as many frames as the speech. The first
    // `offset` of them come before it, so they are taken off the number that must match.
    EXPECT_GE(matched, wholeBuffers - std::max<std::ptrdiff_t>(offset, 0));
    EXPECT_GT(peak, 0.0f);
}

TEST_F(PulseRecordingTest, UnloadingTheSourceKeepsWhatWasCaptured) {
    PipeMicrophone mic(testenv::root(), "unplug");
    ASSERT_TRUE(mic.isLoaded());
    Recorder recorder(input, clock);
    bool lost = false;
    QObject::connect(&recorder, &Recorder::inputLost, [&lost] { lost = true; });

    ASSERT_TRUE(recorder.start(mic.sourceName()).ok());
    // 8292 samples: four runs of 2048 and 100 more. The file is expected to hold exactly 8192, so
    // the incomplete tail is not part of what is kept.
    const std::vector<std::int16_t> firstPart(speech.begin(), speech.begin() + 4 * 2048 + 100);
    ASSERT_TRUE(mic.write(firstPart));
    ASSERT_TRUE(waitUntil([&] { return recorder.framesWritten() >= 4 * 2048; }));
    ASSERT_TRUE(mic.unload());
    EXPECT_TRUE(waitUntil([&] { return lost; })) << "no notice of the lost device";
    // Losing the source does not end the recording by itself; finish() is still what yields the
    // capture.
    EXPECT_TRUE(recorder.isRecording());

    const Recorder::Capture capture = recorder.finish();
    ASSERT_EQ(capture.kind, Recorder::Capture::Kind::file);
    SF_INFO info{};
    const std::vector<std::int16_t> recorded = readSamples(capture.path, &info);
    QFile::remove(capture.path);
    EXPECT_EQ(recorded.size(), 4u * 2048u);
    // No offset is allowed here, unlike in the speech test: the file must begin with the first
    // sample sent.
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), firstPart.begin()));

    // The next recording from that identifier falls back to the default input.
    const Recorder::StartResult again = recorder.start(mic.sourceName());
    EXPECT_TRUE(again.ok());
    recorder.cancel();
}

TEST_F(PulseRecordingTest, NoServerIsAClearError) {
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", QFile::encodeName(testenv::root() + "/no-such-socket"));
    {
        // A new input, created after PULSE_SERVER has changed, because the fixture's own was made
        // while the variable still named the real server. The block destroys it and its recorder
        // before the variable is put back.
        vesk::PulseAudioInput unreachable;
        EXPECT_FALSE(unreachable.sources().error.isEmpty());
        Recorder recorder(unreachable, clock);
        const Recorder::StartResult started = recorder.start();
        ASSERT_FALSE(started.ok());
        EXPECT_EQ(started.error->kind(), Recorder::RecorderError::Kind::engineFailed);
        EXPECT_TRUE(started.error->description().startsWith("Could not start the microphone. "));
    }
    qputenv("PULSE_SERVER", server);
}

} // namespace
