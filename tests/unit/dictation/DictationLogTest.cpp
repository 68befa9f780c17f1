#include "app/DictationLog.h"
#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"
#include "state/AppState.h"
#include "state/Prefs.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vesk {
namespace {

// One line per dictation with its phases and the time each part took; the text only when the
// user asked for it.
TEST(DictationLogTest, OneLinePerDictationAndTheTextOnlyWhenVerbose) {
    for (const bool verbose : {false, true}) {
        ManualClock clock;
        MemorySettingsStore store;
        Prefs prefs{store, kRecommendedModel};
        FakePermissionsProbe probe;
        FakeLanguageAvailability languages;
        AppState state{prefs, probe, languages, clock};
        DictationLog log{state, clock, verbose};
        std::vector<DictationLog::Summary> ended;
        log.onEnded = [&](const DictationLog::Summary& summary) { ended.push_back(summary); };

        log.pressAccepted(OutputMode::write("es"));
        state.setPhase(Phase::arming);
        clock.advance(20ms);
        state.setPhase(Phase::recording);
        clock.advance(3000ms);
        state.setPhase(Phase::processing);
        clock.advance(250ms);
        log.tailEnded();
        clock.advance(1200ms);
        log.recognised("my secret words");
        state.setPhase(Phase::inserting);
        clock.advance(11ms);
        EXPECT_TRUE(ended.empty());
        state.setPhase(Phase::idle, "15 characters inserted in ES.");
        state.setPhase(Phase::error); // not a dictation of its own

        ASSERT_EQ(ended.size(), 1u);
        const DictationLog::Summary& summary = ended.front();
        EXPECT_EQ(summary.phases.join(' '), "arming recording processing inserting idle");
        EXPECT_EQ(summary.recording, 3000ms);
        EXPECT_EQ(summary.tail, 250ms);
        EXPECT_EQ(summary.recognition, 1200ms);
        EXPECT_EQ(summary.insertion, 11ms);
        EXPECT_EQ(summary.line,
                  "dictation (write es): arming > recording > processing > inserting > idle; "
                  "recording 3000 ms, tail 250 ms, recognition 1200 ms, insertion 11 ms; "
                  "status: 15 characters inserted in ES." +
                      QString(verbose ? "; text: \"my secret words\"" : ""));
    }
}

TEST(DictationLogTest, ADiscardedDictationHasOnlyTheRecordingTime) {
    ManualClock clock;
    MemorySettingsStore store;
    Prefs prefs{store, kRecommendedModel};
    FakePermissionsProbe probe;
    FakeLanguageAvailability languages;
    AppState state{prefs, probe, languages, clock};
    DictationLog log{state, clock, true};
    std::optional<DictationLog::Summary> ended;
    log.onEnded = [&](const DictationLog::Summary& summary) { ended = summary; };

    log.pressAccepted(OutputMode::transcribe());
    state.setPhase(Phase::arming);
    state.setPhase(Phase::recording);
    clock.advance(80ms);
    state.setPhase(Phase::idle, "Ready.");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->line, "dictation (transcribe): arming > recording > idle; recording 80 ms; "
                           "status: Ready.");
}

} // namespace
} // namespace vesk
