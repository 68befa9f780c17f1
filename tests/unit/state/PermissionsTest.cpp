/*
 * Exercises Permissions against a fake probe, a fake desktop and a clock moved by hand, so no
 * dialog opens and nothing really waits. Tests change the probe's grants, then advance the clock
 * or make a request, and read the outcome back through AppState. The desktop fake records its
 * calls in order, which lets a test compare the whole sequence or require that it is empty.
 */
#include "state/Permissions.h"

#include "state/AppState.h"
#include "state/Prefs.h"

#include "fakes/FakeDesktopSettings.h"
#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vesk;
using namespace std::chrono_literals;
using Request = FakeDesktopSettings::Request;

namespace {

class PermissionsTest : public ::testing::Test {
  protected:
    PermissionsTest()
        : prefs(store, kRecommendedModel), state(prefs, probe, languages, clock),
          permissions(std::make_unique<Permissions>(state, desktop, clock)) {}

    // Declaration order is construction order here: state is built from the four members after
    // store, and permissions from state, desktop and clock. Destruction runs the other way, so
    // permissions goes first.
    MemorySettingsStore store;
    Prefs prefs;
    FakePermissionsProbe probe;
    FakeLanguageAvailability languages;
    ManualClock clock;
    AppState state;
    FakeDesktopSettings desktop;
    // Held by pointer so that a test can destroy it early while the clock and the state live on.
    std::unique_ptr<Permissions> permissions;
};

} // namespace

TEST_F(PermissionsTest, WatchingShowsAChangeWithinOneIntervalAndStopsCompletely) {
    permissions->startWatching();
    permissions->startWatching(); // still one timer
    // Counted after the start, so a read made by starting does not enter the sum below.
    const int before = probe.reads;

    probe.grants.microphone = false;
    // 1499 ms plus 1 ms reaches the first tick at 1500 ms. The 3000 ms after that add the ticks at
    // 3000 and 4500 ms, three reads in all; a second timer would make it six.
    clock.advance(1499ms);
    EXPECT_TRUE(state.micGranted());
    clock.advance(1ms);
    EXPECT_FALSE(state.micGranted()) << "a change shows within 1.5 s";
    clock.advance(3000ms);
    EXPECT_EQ(probe.reads - before, 3) << "one refresh per interval, not two";

    permissions->stopWatching();
    EXPECT_FALSE(permissions->isWatching());
    // The grant returns while nobody watches, so a state that still says false after ten seconds
    // shows that no refresh ran.
    probe.grants.microphone = true;
    clock.advance(10s);
    EXPECT_FALSE(state.micGranted());
    EXPECT_EQ(clock.pending(), 0u);

    permissions->startWatching();
    permissions.reset(); // closing Vesk while watching leaves nothing behind
    EXPECT_EQ(clock.pending(), 0u);
    // Runs any callback left behind after its owner is destroyed.
    clock.advance(10s);
}

TEST_F(PermissionsTest, RequestsAnswerFromFreshGrants) {
    const struct {
        const char* name;
        bool microphone, speech;
    } cases[] = {{"both granted", true, true},
                 {"microphone denied", false, true},
                 {"speech denied", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probe.grants = {c.microphone, c.speech, true};
        // Empty until the callback runs. An empty optional equals neither true nor false, so a
        // request that never answers fails the comparison below.
        std::optional<bool> microphoneAnswer, speechAnswer;
        permissions->requestMicrophone([&](bool granted) {
            EXPECT_EQ(state.micGranted(), c.microphone) << "state refreshed before the answer";
            microphoneAnswer = granted;
        });
        permissions->requestSpeech([&](bool granted) {
            EXPECT_EQ(state.speechGranted(), c.speech) << "state refreshed before the answer";
            speechAnswer = granted;
        });
        EXPECT_EQ(microphoneAnswer, c.microphone);
        EXPECT_EQ(speechAnswer, c.speech);
    }
    EXPECT_TRUE(desktop.calls.empty()) << "asking opens nothing";
}

TEST_F(PermissionsTest, AskingForAccessibilityTurnsItOnAndShowsWhereToGrantTheRest) {
    for (bool granted : {false, true}) {
        // Without this the second pass would still hold the two calls of the first.
        desktop.calls.clear();
        probe.grants.accessibility = granted;
        // Brings the grant into the state first, so the second pass really asks with accessibility
        // already granted. Both passes expect the same two calls in the same order.
        state.refreshPermissions();
        permissions->requestAccessibility();
        EXPECT_EQ(desktop.calls, (std::vector<FakeDesktopSettings::Call>{
                                     {Request::enableAccessibility},
                                     {Request::open, SettingsPlace::accessibility}}));
    }
}

TEST_F(PermissionsTest, EachSettingsOperationOpensItsPlace) {
    permissions->openMicrophoneSettings();
    permissions->openSpeechSettings();
    permissions->openAccessibilitySettings();
    permissions->openDictationSettings();
    EXPECT_EQ(desktop.calls,
              (std::vector<FakeDesktopSettings::Call>{{Request::open, SettingsPlace::microphone},
                                                      {Request::open, SettingsPlace::speech},
                                                      {Request::open, SettingsPlace::accessibility},
                                                      {Request::open, SettingsPlace::dictation}}));
}
