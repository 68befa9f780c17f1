// The recorder when its audio server or its microphone goes away in the middle of a recording,
// against an audio server of the test's own (the session's stays untouched for the other tests).
#include "PipeMicrophone.h"
#include "PrivateAudioServer.h"

#include "audio/Recorder.h"
#include "linux/PulseAudioInput.h"
#include "platform/QtScheduler.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Handles pending events for at most 20 ms at a time until the condition holds or the time is up.
// The condition is checked once more at the end, so one met during the last round still counts.
template <typename Condition> bool waitUntil(Condition done, int milliseconds = 10000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class AudioServerLossTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "pulseaudio did not start";
        speech = speechSamples("The words before the loss are kept.");
        // Catches an empty result from a failed synthesis too, and leaves well more than the 4 *
        // 2048 = 8192 frames that record() waits for.
        ASSERT_GT(speech.size(), 16000u);
    }

    // Records `samples` from the default input and waits until the recorder has them.
    void record(PipeMicrophone& mic, const std::vector<std::int16_t>& samples) {
        ASSERT_TRUE(recorder.start().ok());
        ASSERT_TRUE(mic.write(samples));
        // Waiting for 8192 frames makes sure that a loss provoked afterwards hits a recording that
        // already holds sound.
        ASSERT_TRUE(waitUntil([&] { return recorder.framesWritten() >= 4 * 2048; }))
            << recorder.framesWritten();
    }

    // Declared first and so destroyed last, after the recorder and the input that use it.
    PrivateAudioServer server;
    PulseAudioInput input;
    SystemClock clock;
    Recorder recorder{input, clock};
    std::vector<std::int16_t> speech;
};

TEST_F(AudioServerLossTest, ServerCrashIsReportedAndTheNextRecordingFindsTheServerAgain) {
    int lost = 0;
    QObject::connect(&recorder, &Recorder::inputLost, [&lost] { ++lost; });
    {
        // The inner scope destroys this microphone while the server is down. At the end of the
        // test its old module index could belong to a module of the restarted server, and
        // unloading it would hit the wrong one.
        PipeMicrophone mic(testenv::root(), "crash");
        ASSERT_TRUE(mic.isLoaded());
        pactl({"set-default-source", mic.sourceName()});
        record(mic, speech);
        server.crash();
        EXPECT_TRUE(waitUntil([&] { return lost == 1; })) << "no notice of the lost server";
    }
    const std::int64_t kept = recorder.framesWritten();
    const Recorder::Capture capture = recorder.finish();
    ASSERT_EQ(capture.kind, Recorder::Capture::Kind::file);
    QFile::remove(capture.path);
    EXPECT_GE(kept, 4 * 2048);

    // While the server is away the microphone cannot start, and says why.
    const Recorder::StartResult away = recorder.start();
    ASSERT_FALSE(away.ok());
    EXPECT_EQ(away.error->kind(), Recorder::RecorderError::Kind::engineFailed);

    // Recorder and input are still the same objects, so the recording below shows that they
    // recover without being rebuilt.
    ASSERT_TRUE(server.start());
    PipeMicrophone mic(testenv::root(), "back");
    ASSERT_TRUE(mic.isLoaded());
    pactl({"set-default-source", mic.sourceName()});
    record(mic, speech);
    recorder.cancel();
    // Still one: neither the refused start nor the second recording with its cancel() may report
    // another loss.
    EXPECT_EQ(lost, 1);
}

TEST_F(AudioServerLossTest, UnpluggedMicrophoneIsReportedAndTheNextRecordingTakesTheNewDefault) {
    int lost = 0;
    QObject::connect(&recorder, &Recorder::inputLost, [&lost] { ++lost; });
    PipeMicrophone first(testenv::root(), "first");
    ASSERT_TRUE(first.isLoaded());
    pactl({"set-default-source", first.sourceName()});
    record(first, speech);
    // Here the server keeps running and only the source disappears, so the unload itself has to
    // succeed.
    ASSERT_TRUE(first.unload());
    EXPECT_TRUE(waitUntil([&] { return lost == 1; })) << "no notice of the lost microphone";
    const Recorder::Capture kept = recorder.finish();
    ASSERT_EQ(kept.kind, Recorder::Capture::Kind::file);
    QFile::remove(kept.path);

    PipeMicrophone second(testenv::root(), "second");
    ASSERT_TRUE(second.isLoaded());
    // Nothing tells the recorder about the new microphone; only the server's default changes
    // before record() starts it again.
    pactl({"set-default-source", second.sourceName()});
    record(second, speech);
    const Recorder::Capture capture = recorder.finish();
    ASSERT_EQ(capture.kind, Recorder::Capture::Kind::file);
    QFile::remove(capture.path);
    EXPECT_EQ(lost, 1);
}

} // namespace
