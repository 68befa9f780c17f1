/*
 * Checks the summary that is emitted once for each dictation. The log collects phases from the
 * shared AppState between started() and ended(), while the durations come from the time stamps in
 * the Dictation that the test fills in by hand. The order therefore matters: started() first, then
 * the phase changes, then ended() with the completed Dictation.
 */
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

// Members are built in the order they are declared, and `state` comes last because it is
// constructed from the preferences, both fakes and the clock.
class DictationLogTest : public ::testing::Test {
  protected:
    ManualClock clock;
    MemorySettingsStore store;
    Prefs prefs{store, kRecommendedModel};
    FakePermissionsProbe probe;
    FakeLanguageAvailability languages;
    AppState state{prefs, probe, languages, clock};
};

// One line per dictation with its phases and the time each part took; the text only when the
// user asked for it.
TEST_F(DictationLogTest, OneLinePerDictationAndTheTextOnlyWhenVerbose) {
    for (const bool verbose : {false, true}) {
        // A new log for each round, since verbosity is set at construction; `state` is shared by
        // both rounds.
        DictationLog log{state, verbose};
        std::vector<DictationLog::Summary> written;
        QObject::connect(&log, &DictationLog::written,
                         [&](const DictationLog::Summary& summary) { written.push_back(summary); });

        Dictation dictation;
        dictation.mode = OutputMode::write("es");
        dictation.pressedAt = 1000ms;
        log.started(dictation);
        state.setPhase(Phase::arming);
        dictation.recordingAt = 1020ms;
        state.setPhase(Phase::recording);
        dictation.releasedAt = 4020ms;
        state.setPhase(Phase::processing);
        dictation.tailEndedAt = 4270ms;
        dictation.textReadyAt = 5470ms;
        dictation.text = "my secret words";
        state.setPhase(Phase::inserting);
        // Both stamps are equal here, so the insertion time runs from textReadyAt to this moment.
        dictation.insertedAt = dictation.endedAt = 5481ms;
        state.setPhase(Phase::idle, "15 characters inserted in ES.");
        // The return to idle alone writes nothing; the line waits for ended().
        EXPECT_TRUE(written.empty());
        log.ended(dictation);
        state.setPhase(Phase::error); // not a dictation of its own

        ASSERT_EQ(written.size(), 1u);
        const DictationLog::Summary& summary = written.front();
        EXPECT_EQ(summary.phases.join(' '), "arming recording processing inserting idle");
        // Released at 4020 minus recording at 1020 gives 3000. The 20 ms between the press and the
        // recording appear in no duration.
        EXPECT_EQ(summary.recording, 3000ms);
        EXPECT_EQ(summary.tail, 250ms);
        // From the end of the tail to the text: 5470 - 4270 = 1200. Insertion follows as 5481 -
        // 5470 = 11.
        EXPECT_EQ(summary.recognition, 1200ms);
        EXPECT_EQ(summary.insertion, 11ms);
        EXPECT_EQ(summary.line,
                  "dictation (write es): arming > recording > processing > inserting > idle; "
                  "recording 3000 ms, tail 250 ms, recognition 1200 ms, insertion 11 ms; "
                  "status: 15 characters inserted in ES." +
                      QString(verbose ? "; text: \"my secret words\"" : ""));
        // Leaves the error phase, so the verbose round starts from idle as the first one did.
        state.setPhase(Phase::idle);
    }
}

// A dictation thrown away while recording has only its recording time; one that failed at the
// press has none.
TEST_F(DictationLogTest, ADictationThatEndsEarlyHasOnlyTheTimesItHad) {
    // Verbose, yet neither expected line has a text part, because both dictations end without
    // text.
    DictationLog log{state, true};
    std::vector<QString> lines;
    QObject::connect(&log, &DictationLog::written,
                     [&](const DictationLog::Summary& summary) { lines.push_back(summary.line); });

    Dictation discarded;
    discarded.recordingAt = 100ms;
    log.started(discarded);
    state.setPhase(Phase::arming);
    state.setPhase(Phase::recording);
    // There is no release time, so the recording is measured up to the end: 180 - 100 = 80 ms.
    discarded.endedAt = 180ms;
    state.setPhase(Phase::idle, "Ready.");
    log.ended(discarded);

    // No time stamp is set at all, which gives "no timings". Its line lists only the error phase,
    // so nothing carries over from the discarded dictation.
    Dictation refused;
    log.started(refused);
    state.fail("Grant Microphone in System Settings.");
    log.ended(refused);

    EXPECT_EQ(lines, (std::vector<QString>{
                         "dictation (transcribe): arming > recording > idle; recording 80 ms; "
                         "status: Ready.",
                         "dictation (transcribe): error; no timings; status: Grant Microphone in "
                         "System Settings."}));
}

} // namespace
} // namespace vesk
