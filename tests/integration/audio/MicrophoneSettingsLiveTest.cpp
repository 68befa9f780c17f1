// The Microphone settings against the real audio server: devices loaded and unloaded while the
// section is shown come and go in its picker, its meter hears the microphone, and a server that
// went away is found again when it comes back.
#include "PipeMicrophone.h"
#include "PrivateAudioServer.h"

#include "linux/PulseAudioInput.h"
#include "platform/QtScheduler.h"
#include "state/AppState.h"
#include "state/Prefs.h"
#include "support/TestEnvironment.h"
#include "ui/settings/InputLevelMeter.h"
#include "ui/settings/MicrophoneSettings.h"

#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/MemorySettingsStore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vesk;

namespace {

// Lets the main thread handle what the server's thread posted, until `done` or a deadline (the
// server is real, so this waits for real events, not for logic).
template <typename Condition> bool waitUntil(Condition done, int milliseconds = 5000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class MicrophoneSettingsLiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testenv::hasAudioServer())
            GTEST_SKIP() << "no audio server (run under scripts/test-session)";
    }

    // The title of the picker's entry for `id`, or nothing when it has none.
    QString entry(const QString& id) const {
        const int index = section.picker()->findData(id);
        return index < 0 ? QString() : section.picker()->itemText(index);
    }

    // Made first and destroyed last, so the test's own server, when there is one, outlives
    // every connection to it.
    std::unique_ptr<PrivateAudioServer> privateServer;
    PulseAudioInput input;
    QtScheduler scheduler;
    MemorySettingsStore store;
    Prefs prefs{store, QStringLiteral("ggml-base")};
    FakePermissionsProbe permissions;
    FakeLanguageAvailability languages;
    AppState state{prefs, permissions, languages, scheduler};
    MicrophoneSettings section{{prefs, state, input, scheduler}};
};

TEST_F(MicrophoneSettingsLiveTest, LoadedSourcesComeAndGoAndTheMeterHearsTheChosenOne) {
    section.show();
    ASSERT_TRUE(waitUntil([&] { return section.picker()->count() > 1; }))
        << "the session's microphone is not listed";

    PipeMicrophone spare(testenv::root(), "spare");
    ASSERT_TRUE(spare.isLoaded());
    EXPECT_TRUE(waitUntil([&] { return !entry(spare.sourceName()).isEmpty(); }))
        << "a loaded source did not appear";
    ASSERT_TRUE(spare.unload());
    EXPECT_TRUE(waitUntil([&] { return entry(spare.sourceName()).isEmpty(); }))
        << "an unloaded source stayed listed";

    PipeMicrophone mic(testenv::root(), "meter");
    ASSERT_TRUE(mic.isLoaded());
    ASSERT_TRUE(waitUntil([&] { return !entry(mic.sourceName()).isEmpty(); }));
    const QString name = entry(mic.sourceName());
    section.picker()->setCurrentIndex(section.picker()->findData(mic.sourceName()));
    EXPECT_EQ(prefs.inputDeviceUID(), mic.sourceName());
    // The pipe goes silent after the words, and so does the meter: its loudest moment counts.
    int loudest = 0;
    QObject::connect(section.meter(), &QProgressBar::valueChanged,
                     [&loudest](int value) { loudest = std::max(loudest, value); });
    ASSERT_TRUE(mic.write(speechSamples("Can you hear me?")));
    EXPECT_TRUE(waitUntil([&] { return loudest > 0; })) << "the meter heard nothing";

    // Taken away while chosen: the choice stays, marked as not connected.
    ASSERT_TRUE(mic.unload());
    EXPECT_TRUE(waitUntil([&] { return entry(mic.sourceName()) != name; }));
    EXPECT_EQ(section.picker()->currentText(), name + " — not connected");
    EXPECT_EQ(prefs.inputDeviceUID(), mic.sourceName());
}

TEST_F(MicrophoneSettingsLiveTest, TheListComesBackWithARestartedServer) {
    privateServer = std::make_unique<PrivateAudioServer>();
    ASSERT_TRUE(privateServer->start()) << "pulseaudio did not start";
    PipeMicrophone first(testenv::root(), "first");
    ASSERT_TRUE(first.isLoaded());
    section.show();
    ASSERT_TRUE(waitUntil([&] { return !entry(first.sourceName()).isEmpty(); }));

    privateServer->crash();
    EXPECT_TRUE(waitUntil([&] { return section.picker()->count() == 1; }))
        << "the devices of a server that went away stayed listed";
    EXPECT_FALSE(section.note().isEmpty());

    // Asked again while shown; once it answers, it is watched again.
    ASSERT_TRUE(privateServer->start());
    PipeMicrophone second(testenv::root(), "second");
    ASSERT_TRUE(second.isLoaded());
    EXPECT_TRUE(waitUntil([&] { return !entry(second.sourceName()).isEmpty(); }, 10000));
    EXPECT_TRUE(section.note().isEmpty());
    PipeMicrophone third(testenv::root(), "third");
    ASSERT_TRUE(third.isLoaded());
    EXPECT_TRUE(waitUntil([&] { return !entry(third.sourceName()).isEmpty(); }))
        << "no events from the server after it came back";
}

} // namespace
