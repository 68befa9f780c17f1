/*
 * Plays timed key presses, control calls and sound through DictationFixture's joined objects and
 * compares the result with what the user should notice. A table of gestures drives one
 * parameterised test: each row is replayed on the manual clock, then the sounds, bar calls,
 * recognition requests, final status and leftover files are checked. Recognition is never answered
 * in that test, so a finished dictation stays in its processing state. Two further tests call the
 * controller directly or press the hands-free key, checking which output mode a press latches and
 * how a press fails when something it needs is absent.
 */
#include "DictationFixture.h"

#include "hotkey/KeyCodes.h"

using namespace std::chrono_literals;

namespace vesk {
namespace {

// bound*: the key a desktop binds to `vesk --begin` (--write) and `vesk --end`; cancel: `vesk
// --cancel`, which the desktop binds to Esc while the key is down.
enum class Act {
    holdDown,
    holdUp,
    freeDown,
    freeUp,
    esc,
    speak,
    boundDown,
    boundWrite,
    boundUp,
    cancel
};

// `ms` counts from the start of the test, not from the previous step, so steps must be listed in
// time order. In {0, holdDown}, {100, holdUp}, {200, holdDown} the second press comes 100 ms after
// the release.
struct Step {
    int ms;
    Act act;
};

struct Gesture {
    const char* name;
    // Must hold at least one step, because the test reads the last one to know how far to run the
    // clock on.
    std::vector<Step> steps;
    // What the user notices: sounds, the bar, what went to recognition, the status at the end.
    QString sounds;
    // Window calls of every kind, joined in order, so an unexpected "hub home" fails the
    // comparison too.
    QString bar;
    // One entry for each request, "transcribe" or "write" with its target; empty when nothing was
    // sent.
    QString recognised;
    QString status;
    // Last and with a default, so that rows which need no pin can leave it out.
    bool pinned = false; // a write language is pinned for the session ("es")
};

// GoogleTest finds this overload by argument lookup and prints the row's name in failure messages
// instead of a dump of its bytes.
void PrintTo(const Gesture& gesture, std::ostream* out) {
    *out << gesture.name;
}

constexpr int RA = KeyCode::rightAlt;  // the hold key
// Has to match the hands-free key that the fixture's constructor sets, or the freeDown and freeUp
// steps reach nothing.
constexpr int RC = KeyCode::rightCtrl; // the hands-free key
const QString kFinished = "Writing…";  // recognition still running
// A discard resets the status to this shorter text, while kUntouched is what arming the hotkeys
// left. The difference shows whether a dictation began and was thrown away or never began. These
// strings must stay above kGestures, which copies them during initialisation in order of
// definition.
const QString kDiscarded = "Ready.";
const QString kUntouched = "Ready. Hold Right Alt.";

// DictationFixture already is a ::testing::Test, so only the parameter interface is added. Each
// row gets a fresh fixture, with its clock at zero and its lists of calls empty.
class GestureTest : public DictationFixture, public ::testing::WithParamInterface<Gesture> {
  protected:
    // Translates the played event ids back into the short names used in the table, in playing
    // order. An id that belongs to none of the three kinds adds no name.
    QString soundsPlayed() const {
        QStringList names;
        for (const QString& id : player.played) {
            for (Sound::Kind kind :
                 {Sound::Kind::start, Sound::Kind::startWrite, Sound::Kind::stop}) {
                if (id == Sound::eventId(kind))
                    names << (kind == Sound::Kind::start        ? "start"
                              : kind == Sound::Kind::startWrite ? "startWrite"
                                                                : "stop");
            }
        }
        return names.join(' ');
    }
    // Reads `requests`, the record of everything ever sent, not `waiting`, which holds what is
    // still unanswered. A request without a write target counts as plain transcription.
    QString recognitionRequests() const {
        QStringList modes;
        for (const auto& request : recognition.requests)
            modes << (request.writeTarget ? "write " + *request.writeTarget : "transcribe");
        return modes.join(", ");
    }
};

// The hold key is reported 220 ms after it went down (a double-hold's second press at once);
// a hold must then last 150 ms to count.
const Gesture kGestures[] = {
    {"HoldTranscribes",
     {{0, Act::holdDown}, {300, Act::speak}, {500, Act::holdUp}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
    {"HoldOfExactlyTheMinimumFinishes",
     {{0, Act::holdDown}, {300, Act::speak}, {370, Act::holdUp}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
    {"HoldJustUnderTheMinimumIsDiscardedSilently",
     {{0, Act::holdDown}, {300, Act::speak}, {369, Act::holdUp}},
     "start",
     "bar on, bar off",
     "",
     kDiscarded},
    {"ReleaseBeforeTheRhythmWindowStartsNothing",
     {{0, Act::holdDown}, {100, Act::holdUp}},
     "",
     "",
     "",
     kUntouched},
    {"DoubleHoldWritesTheOtherLanguage",
     {{0, Act::holdDown},
      {100, Act::holdUp},
      {200, Act::holdDown},
      {300, Act::speak},
      {350, Act::holdUp}},
     "startWrite stop",
     "bar on, bar off",
     "write en",
     kFinished},
    {"ShortDoubleHoldIsDiscarded",
     {{0, Act::holdDown}, {100, Act::holdUp}, {200, Act::holdDown}, {300, Act::holdUp}},
     "startWrite",
     "bar on, bar off",
     "",
     kDiscarded},
    {"HandsFreeIgnoresItsReleaseAndFinishesOnTheNextPress",
     {{0, Act::freeDown},
      {100, Act::freeUp},
      {300, Act::speak},
      {1000, Act::freeDown},
      {1100, Act::freeUp}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
    {"HandsFreeWithAPinnedLanguageWritesIt",
     {{0, Act::freeDown}, {100, Act::freeUp}, {300, Act::speak}, {1000, Act::freeDown}},
     "startWrite stop",
     "bar on, bar off",
     "write es",
     kFinished,
     true},
    {"HoldKeyIsIgnoredDuringHandsFree",
     {{0, Act::freeDown},
      {50, Act::freeUp},
      {100, Act::holdDown},
      {400, Act::speak},
      {600, Act::holdUp},
      {800, Act::freeDown}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
    {"HandsFreePressFinishesAHold",
     {{0, Act::holdDown}, {300, Act::speak}, {500, Act::freeDown}, {600, Act::holdUp}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
    {"EscDiscardsAHold",
     {{0, Act::holdDown}, {300, Act::speak}, {400, Act::esc}, {600, Act::holdUp}},
     "start",
     "bar on, bar off",
     "",
     kDiscarded},
    {"EscDiscardsHandsFree",
     {{0, Act::freeDown}, {100, Act::speak}, {200, Act::esc}, {300, Act::freeUp}},
     "start",
     "bar on, bar off",
     "",
     kDiscarded},
    {"EscWhileIdleDoesNothing", {{0, Act::esc}}, "", "", "", kUntouched},
    {"EscDuringTheTailKeepsTheDictation",
     {{0, Act::holdDown}, {300, Act::speak}, {500, Act::holdUp}, {600, Act::esc}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
    {"BoundKeyHoldTranscribes",
     {{0, Act::boundDown}, {300, Act::speak}, {500, Act::boundUp}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
    {"BoundKeyTapStartsNothing",
     {{0, Act::boundDown}, {100, Act::boundUp}},
     "",
     "",
     "",
     kUntouched},
    {"BoundKeyTapThenHoldWritesTheOtherLanguage",
     {{0, Act::boundDown},
      {100, Act::boundUp},
      {200, Act::boundDown},
      {300, Act::speak},
      {350, Act::boundUp}},
     "startWrite stop",
     "bar on, bar off",
     "write en",
     kFinished},
    {"BoundKeyTapThenALateHoldTranscribes",
     {{0, Act::boundDown},
      {100, Act::boundUp},
      {400, Act::boundDown},
      {700, Act::speak},
      {900, Act::boundUp}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
    {"BoundKeyRepeatedWhileHeldIsOneHold",
     {{0, Act::boundDown},
      {100, Act::boundDown},
      {200, Act::boundDown},
      {230, Act::speak},
      {500, Act::boundUp}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
    {"BoundKeyWithWriteWritesAtOnce",
     {{0, Act::boundWrite}, {100, Act::speak}, {300, Act::boundUp}},
     "startWrite stop",
     "bar on, bar off",
     "write en",
     kFinished},
    {"CancelDiscardsABoundKeyHold",
     {{0, Act::boundDown}, {300, Act::speak}, {400, Act::cancel}, {600, Act::boundUp}},
     "start",
     "bar on, bar off",
     "",
     kDiscarded},
    {"CancelEndsTheBoundKeysHoldWhenNoReleaseFollows",
     {{0, Act::boundDown},
      {300, Act::speak},
      {400, Act::cancel},
      {1000, Act::boundDown},
      {1300, Act::speak},
      {1500, Act::boundUp}},
     "start start stop",
     "bar on, bar off, bar on, bar off",
     "transcribe",
     kFinished},
    {"PressWhileProcessingIsIgnored",
     {{0, Act::holdDown},
      {300, Act::speak},
      {500, Act::holdUp},
      {900, Act::holdDown},
      {1300, Act::speak},
      {1500, Act::holdUp},
      {1600, Act::freeDown}},
     "start stop",
     "bar on, bar off",
     "transcribe",
     kFinished},
};

TEST_P(GestureTest, EndsAsTheUserMeantIt) {
    const Gesture& gesture = GetParam();
    // Pinned before the first step, since the target is chosen when the recording begins.
    if (gesture.pinned)
        state.setSessionPin(QStringLiteral("es"));
    for (const Step& step : gesture.steps) {
        // Runs the timers due up to this moment before the step acts. For a hold released at 370,
        // the press has been reported at 220 and has lasted exactly 150 ms when the release
        // arrives; at 369 it is 1 ms short.
        at(step.ms);
        switch (step.act) {
        case Act::holdDown:
            keys.press(RA);
            break;
        case Act::holdUp:
            keys.release(RA);
            break;
        case Act::freeDown:
            keys.press(RC);
            break;
        case Act::freeUp:
            keys.release(RC);
            break;
        case Act::esc:
            keys.press(KeyCode::escape);
            keys.release(KeyCode::escape);
            break;
        // Sound counts only while recording: the buffer at 1300 in PressWhileProcessingIsIgnored
        // goes nowhere.
        case Act::speak:
            speak();
            break;
        // Goes through the hold key's rhythm, unlike beginHold(), which records at once. Repeats
        // must not restart the wait: with downs at 0, 100 and 200, recording begins at 220 and
        // catches the sound at 230; counted from 200, it would begin at 420 and miss it.
        case Act::boundDown:
            controller.controlKeyDown(false);
            break;
        // Asking for write mode skips the wait. The row speaks at 100 and lets go at 300, which
        // after a 220 ms wait would leave only 80 ms, too short to count.
        case Act::boundWrite:
            controller.controlKeyDown(true);
            break;
        case Act::boundUp:
            controller.controlKeyUp();
            break;
        // Must also forget that the bound key is down, as its release may never come. Otherwise
        // the new press at 1000 in CancelEndsTheBoundKeysHoldWhenNoReleaseFollows would pass for a
        // repeat.
        case Act::cancel:
            controller.cancel();
            break;
        }
    }
    // Long enough for the 250 ms tail to end and hand the file to recognition, and for a press
    // that should have been forgotten to show itself by starting a recording.
    at(gesture.steps.back().ms + 1000);

    EXPECT_EQ(soundsPlayed(), gesture.sounds);
    EXPECT_EQ(windows.calls.join(", "), gesture.bar);
    EXPECT_EQ(recognitionRequests(), gesture.recognised);
    EXPECT_EQ(state.status(), gesture.status);
    EXPECT_FALSE(recorder.isRecording());
    // A discarded recording leaves no file; a finished one waits for its recognition.
    EXPECT_EQ(static_cast<std::size_t>(recordings().size()), recognition.waiting.size());
    // Equal counts alone could hide a wrong file being kept, so each waiting request's file is
    // looked up by name.
    for (const auto& request : recognition.waiting)
        EXPECT_TRUE(recordings().contains(QFileInfo(request.filePath).fileName()));
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Dictation, GestureTest, ::testing::ValuesIn(kGestures),
                         [](const auto& info) { return std::string(info.param.name); });

using DictationControllerTest = DictationFixture;

// What a double-hold writes in, by the pair's settings. Both languages of the pair are known
// before speaking, except with "detect", which takes the last target as a provisional one.
TEST_F(DictationControllerTest, DoubleHoldLatchesTheTargetOfThePair) {
    struct Case {
        UsualSpeech usual;
        std::optional<QString> pin;
        QString lastTarget;
        bool write;
        OutputMode expected;
    };
    // With usual speech fixed, the last target plays no part: languageA gives en although es was
    // used last. With detect it is taken if it fits the pair, so es stays es but fr falls back to
    // en. A session pin overrides both.
    const Case cases[] = {
        {UsualSpeech::languageA, std::nullopt, "en", false, OutputMode::transcribe()},
        {UsualSpeech::languageA, std::nullopt, "es", true, OutputMode::write("en")},
        {UsualSpeech::languageB, std::nullopt, "en", true, OutputMode::write("es")},
        {UsualSpeech::detect, std::nullopt, "es", true, OutputMode::write("es")},
        {UsualSpeech::detect, std::nullopt, "fr", true, OutputMode::write("en")},
        {UsualSpeech::detect, "es", "en", true, OutputMode::write("es")},
        {UsualSpeech::languageA, "es", "en", true, OutputMode::write("es")},
    };
    for (const Case& c : cases) {
        prefs.setUsualSpeech(c.usual);
        prefs.setLastWriteTarget(c.lastTarget);
        state.setSessionPin(c.pin);
        // The mode is latched inside this call, so the settings come first; the clock never moves
        // in this test.
        controller.beginHold(c.write);
        EXPECT_EQ(state.phase(), Phase::recording);
        EXPECT_EQ(state.pendingMode(), c.expected) << UsualSpeeches::rawValue(c.usual).toStdString()
                                                   << " pin " << c.pin.value_or("-").toStdString();
        // Ends the recording so that the next row starts from idle, and removes its file.
        controller.cancel();
        EXPECT_EQ(state.status(), "Ready.");
    }
    EXPECT_TRUE(recordings().isEmpty());
}

// A press without the microphone or keyboard access fails at once and opens the Hub; a press
// through the control interface needs only the microphone.
TEST_F(DictationControllerTest, PressWithoutWhatItNeedsFailsAtOnce) {
    struct Case {
        const char* name;
        // In order: microphone, speech, keyboard access. The speech grant is not needed to record,
        // as the "speech not checked" row shows.
        PermissionGrants grants;
        bool overControl;
        QString startError; // the audio server refuses to start the stream
        bool noDevice;
        QString status; // empty: recording
        bool hub;
    };
    const QString mic = AppState::grantMicrophoneMessage();
    const QString access = AppState::grantAccessibilityMessage();
    const Case cases[] = {
        {"no microphone", {false, true, true}, false, {}, false, mic, true},
        {"no microphone, over D-Bus", {false, true, false}, true, {}, false, mic, true},
        {"no keyboard access", {true, true, false}, false, {}, false, access, true},
        {"no keyboard access, over D-Bus", {true, true, false}, true, {}, false, {}, false},
        {"speech not checked", {true, false, true}, false, {}, false, {}, false},
        {"stream refused",
         {true, true, true},
         false,
         "Access denied",
         false,
         "Could not start the microphone. Access denied",
         false},
        {"no input device",
         {true, true, true},
         false,
         {},
         true,
         "No microphone input is available.",
         false},
    };
    // Kept to restore the microphone after the row that empties the list.
    const auto devices = audio.devices;
    // The clock stands still here, so a row that follows a failure presses while the error phase
    // still lasts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe.grants = c.grants;
        audio.startError = c.startError;
        audio.devices = c.noDevice ? decltype(devices){} : devices;
        windows.calls.clear();
        player.played.clear();
        if (c.overControl) {
            controller.beginHold(false);
        } else {
            // The hands-free key acts on the press itself; the hold key would need the clock to
            // move 220 ms first. Its release does not end the dictation, and lets the next row
            // press it again.
            keys.press(RC);
            keys.release(RC);
        }
        if (c.status.isEmpty()) {
            EXPECT_EQ(state.phase(), Phase::recording);
            controller.cancel();
            continue;
        }
        EXPECT_EQ(state.phase(), Phase::error);
        EXPECT_EQ(state.status(), c.status);
        EXPECT_EQ(state.lastError(), c.status);
        EXPECT_EQ(windows.calls.contains("hub home"), c.hub);
        EXPECT_FALSE(recorder.isRecording());
        // A failed start stays silent, even when only the audio stream was refused.
        EXPECT_TRUE(player.played.isEmpty());
    }
    EXPECT_TRUE(recordings().isEmpty());

    // Within the error moment a new press is accepted.
    probe.grants = {true, true, true};
    audio.devices = devices;
    audio.startError.clear();
    at(100);
    // Makes sure the error still stands; otherwise the press below would only prove that an idle
    // controller can record.
    ASSERT_EQ(state.phase(), Phase::error);
    controller.beginHold(false);
    EXPECT_EQ(state.phase(), Phase::recording);
    at(600); // the old error's reset finds another phase and leaves it
    EXPECT_EQ(state.phase(), Phase::recording);
}

} // namespace
} // namespace vesk
