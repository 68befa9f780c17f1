#include "DictationFixture.h"

#include "cleanup/TextCleaner.h"
#include "hotkey/KeyCodes.h"
#include "support/FileSizeLimit.h"

#include <QFileInfo>

using namespace std::chrono_literals;

namespace vesk {
namespace {

using FinishingTest = DictationFixture;

TranscriptResult recognised(const QString& text,
                            const OutputMode& mode = OutputMode::transcribe()) {
    TranscriptResult result;
    result.insertedText = text;
    result.rawModelText = text.toLower();
    result.mode = mode;
    result.targetLanguage = mode.target();
    result.modelName = QStringLiteral("PocketSphinx");
    return result;
}

const FocusedWindow kOtherWindow{0x600001, 777, "Firefox"};

// Every outcome of recognition and insertion: the phase and status the user sees, what the
// history keeps and how the text went in. The recording is deleted after each one.
TEST_F(FinishingTest, OutcomesOfRecognitionAndInsertion) {
    struct Case {
        const char* name;
        bool write;
        DictationRecognition::Outcome outcome;
        bool accessibilityWorks, typingWorks;
        bool focusMoves;
        Phase phase;
        QString status;
        QStringList history;
        std::optional<InsertMethod> method;
    };
    const RecognitionFailure nothingHeard(
        WhisperDecoding::Failure{"Nothing was recognised.", true});
    const RecognitionFailure crashed(TranscribeError::failed("The decoder stopped."));
    const QString unreachable = "Could not reach the text field. Click into it and try again.";
    const Case cases[] = {
        {"inserted",
         false,
         recognised("Hello there."),
         true,
         true,
         false,
         Phase::idle,
         "12 characters inserted.",
         {"Hello there."},
         InsertMethod::accessibility},
        {"counted as the user sees characters",
         false,
         recognised("Olé 👍🏽"),
         true,
         true,
         false,
         Phase::idle,
         "5 characters inserted.",
         {"Olé 👍🏽"},
         InsertMethod::accessibility},
        {"typed when accessibility fails",
         false,
         recognised("Hello there."),
         false,
         true,
         false,
         Phase::idle,
         "12 characters typed.",
         {"Hello there."},
         InsertMethod::typed},
        {"written in a target language",
         true,
         recognised("Hello.", OutputMode::write("en")),
         true,
         true,
         false,
         Phase::idle,
         "6 characters inserted in EN.",
         {"Hello."},
         InsertMethod::accessibility},
        {"nothing to insert",
         false,
         recognised(""),
         true,
         true,
         false,
         Phase::idle,
         "Nothing to insert.",
         {},
         std::nullopt},
        {"nothing heard",
         false,
         nothingHeard,
         true,
         true,
         false,
         Phase::idle,
         "Nothing heard.",
         {},
         std::nullopt},
        {"nothing heard in write mode",
         true,
         nothingHeard,
         true,
         true,
         false,
         Phase::idle,
         "Nothing heard. Double-tap, then keep holding while you speak.",
         {},
         std::nullopt},
        {"recognition failed",
         false,
         crashed,
         true,
         true,
         false,
         Phase::error,
         "The decoder stopped.",
         {},
         std::nullopt},
        {"field unreachable",
         false,
         recognised("Hello there."),
         false,
         false,
         false,
         Phase::error,
         unreachable,
         {"Hello there."},
         std::nullopt},
        {"focus moved",
         false,
         recognised("Hello there."),
         true,
         true,
         true,
         Phase::error,
         TextInserter::windowChangedStatus(),
         {"Hello there."},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.clear();
        insertion = FakeInsertionBackend();
        insertion.accessibilityWorks = c.accessibilityWorks;
        insertion.typingWorks = c.typingWorks;
        state.setLastMethod(InsertMethod::clipboard); // from an earlier dictation
        prefs.setLastWriteTarget("fr");

        dictate(c.write);
        ASSERT_EQ(recognition.waiting.size(), 1u);
        const QString file = recognition.waiting.front().filePath;
        EXPECT_TRUE(QFileInfo::exists(file));
        if (c.focusMoves)
            insertion.focus = kOtherWindow;
        recognition.answer(c.outcome);

        EXPECT_EQ(state.phase(), c.phase);
        EXPECT_EQ(state.status(), c.status);
        QStringList kept;
        for (const HistoryItem& item : history.items())
            kept << item.text;
        EXPECT_EQ(kept, c.history);
        if (!c.history.isEmpty()) {
            EXPECT_EQ(state.lastMethod(), c.method);
            EXPECT_EQ(history.last()->mode, c.write ? "write" : "transcribe");
        }
        if (c.focusMoves) {
            EXPECT_TRUE(insertion.calls.empty()); // nothing typed into the wrong window
        }
        EXPECT_EQ(prefs.lastWriteTarget(), c.write && !c.history.isEmpty() ? "en" : "fr");
        EXPECT_FALSE(QFileInfo::exists(file));
        at(static_cast<int>(clock.now().count()) + 500); // past any error moment
    }
}

// Write mode that depends on the spoken language: speech to text gets the recording with a rule
// that names the target from the language heard, read when the text is known (a language pinned
// meanwhile counts); the text goes in and into the history with the target it was written in.
TEST_F(FinishingTest, WriteModeLetsTheSpokenLanguageChooseTheTarget) {
    struct Case {
        const char* name;
        std::optional<QString> spoken;
        std::optional<QString> pinnedMeanwhile;
        QString target;
    };
    const Case cases[] = {
        {"spoken en, written es", "en", std::nullopt, "es"},
        {"spoken es, written en", "es", std::nullopt, "en"},
        {"no language heard: the remembered target", std::nullopt, std::nullopt, "en"},
        {"a language pinned meanwhile wins", "en", "fr", "fr"},
    };
    prefs.setUsualSpeech(UsualSpeech::detect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.setLastWriteTarget("en");
        state.setSessionPin(std::nullopt);

        dictate(/*write=*/true);
        ASSERT_EQ(recognition.waiting.size(), 1u);
        const auto& request = recognition.waiting.front();
        ASSERT_TRUE(request.targetForSpoken);
        EXPECT_EQ(request.writeTarget, "en"); // provisional: the remembered target
        state.setSessionPin(c.pinnedMeanwhile);
        const QString target = request.targetForSpoken(c.spoken);
        EXPECT_EQ(target, c.target);
        recognition.answer(recognised("Hola.", OutputMode::write(target)));

        ASSERT_TRUE(history.last());
        EXPECT_EQ(insertion.calls.back().text, "Hola.");
        EXPECT_EQ(history.last()->mode, "write");
        EXPECT_EQ(history.last()->targetLanguage, c.target);
        EXPECT_EQ(prefs.lastWriteTarget(), c.target);
        EXPECT_EQ(state.phase(), Phase::idle);
    }
    EXPECT_TRUE(recordings().isEmpty());

    // With usual speech fixed, the target is known at the press and speech to text gets it.
    prefs.setUsualSpeech(UsualSpeech::languageA);
    state.setSessionPin(std::nullopt);
    dictate(/*write=*/true);
    ASSERT_EQ(recognition.waiting.size(), 1u);
    EXPECT_FALSE(recognition.waiting.front().targetForSpoken);
    EXPECT_EQ(recognition.waiting.front().writeTarget, "en");
    recognition.answer(recognised("Hi.", OutputMode::write("en")));
}

TEST_F(FinishingTest, InsertLastTranscriptWritesTheNewestEntryAgain) {
    struct Case {
        const char* name;
        bool hasHistory;
        bool accessibilityGranted;
        DictationController::Trigger trigger;
        bool accessibilityWorks, typingWorks;
        Phase phase;
        QString status;
        bool written;
    };
    using T = DictationController::Trigger;
    const Case cases[] = {
        {"empty history", false, true, T::app, true, true, Phase::idle, "No transcript yet.",
         false},
        {"inserted", true, true, T::app, true, true, Phase::idle, "Last transcript inserted.",
         true},
        {"typed", true, true, T::app, false, true, Phase::idle, "Last transcript typed.", true},
        {"unreachable", true, true, T::app, false, false, Phase::error,
         "Could not reach the text field.", false},
        {"no accessibility", true, false, T::app, true, true, Phase::error,
         AppState::grantAccessibilityMessage(), false},
        {"no keyboard access over D-Bus", true, false, T::control, true, true, Phase::idle,
         "Last transcript inserted.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history.clear();
        if (c.hasHistory) {
            history.append("older", OutputMode::transcribe(), std::nullopt);
            history.append("newest", OutputMode::transcribe(), std::nullopt);
        }
        probe.grants.accessibility = c.accessibilityGranted;
        state.refreshPermissions();
        insertion = FakeInsertionBackend();
        insertion.accessibilityWorks = c.accessibilityWorks;
        insertion.typingWorks = c.typingWorks;
        insertion.focus = kOtherWindow; // goes wherever the focus is now
        windows.calls.clear();
        state.setLastMethod(InsertMethod::clipboard);

        controller.insertLastTranscript(c.trigger);

        EXPECT_EQ(state.phase(), c.phase);
        EXPECT_EQ(state.status(), c.status);
        EXPECT_EQ(!insertion.calls.empty() && insertion.calls.back().text == "newest" &&
                      (c.accessibilityWorks || c.typingWorks),
                  c.written);
        EXPECT_EQ(windows.calls.contains("hub home"),
                  !c.accessibilityGranted && c.trigger == T::app);
        EXPECT_EQ(history.items().size(), c.hasHistory ? 2 : 0);
        EXPECT_EQ(state.lastMethod(), InsertMethod::clipboard);
        at(static_cast<int>(clock.now().count()) + 500);
    }
}

// A dictation after a word in the field gets a space in front there; the history and the
// status keep what was said, and writing the last transcript again gets its own space.
TEST_F(FinishingTest, TheSeparatingSpaceGoesOnlyIntoTheField) {
    insertion.beforeCaret = "tonight";
    dictate();
    recognition.answer(recognised("Please send it."));
    EXPECT_EQ(insertion.calls.back().text.toStdString(), " Please send it.");
    ASSERT_TRUE(history.last());
    EXPECT_EQ(history.last()->text.toStdString(), "Please send it.");
    EXPECT_EQ(state.status(), "15 characters inserted.");

    insertion.beforeCaret = "Dear Ann, ";
    controller.insertLastTranscript(DictationController::Trigger::control);
    EXPECT_EQ(insertion.calls.back().text.toStdString(), "Please send it.");
    insertion.beforeCaret = "(yes)";
    controller.insertLastTranscript(DictationController::Trigger::control);
    EXPECT_EQ(insertion.calls.back().text.toStdString(), " Please send it.");
    EXPECT_EQ(history.items().size(), 1);
}

// The recorder keeps recording for the tail after the user let go; a recording that never got
// a sample is reported, not sent to recognition.
TEST_F(FinishingTest, TailKeepsTheLastWordAndSilenceIsReported) {
    controller.beginHold(false);
    speak();
    at(400);
    controller.endHold();
    EXPECT_EQ(state.phase(), Phase::processing);
    EXPECT_EQ(state.status(), "Writing…");
    at(400 + 249);
    EXPECT_TRUE(speak()); // still recording
    at(400 + 250);
    EXPECT_FALSE(speak());
    ASSERT_EQ(recognition.waiting.size(), 1u);
    EXPECT_EQ(QFileInfo(recognition.waiting.front().filePath).size(), 44 + 2 * 2 * 2048);
    recognition.answer(recognised("Hi."));

    at(2000);
    controller.beginHold(false);
    at(2400);
    controller.endHold();
    at(2650);
    EXPECT_EQ(state.phase(), Phase::error);
    EXPECT_EQ(state.status(), "No sound reached the microphone. Check the input in Settings.");
    EXPECT_EQ(recognition.requests.size(), 1u);
    EXPECT_TRUE(recordings().isEmpty());
}

// A history that cannot be saved (the disk is full) does not stop the text: it is written, and
// the status says that the history holds it only until Vesk quits.
TEST_F(FinishingTest, AHistoryThatCannotBeSavedIsNamedInTheStatus) {
    dictate();
    {
        const testenv::FileSizeLimit fullDisk(0);
        recognition.answer(recognised("Hello there."));
    }
    EXPECT_EQ(insertion.calls.back().text, "Hello there.");
    EXPECT_EQ(history.last()->text, "Hello there.");
    EXPECT_TRUE(state.status().startsWith(
        "12 characters inserted. The history could not be saved: "))
        << state.status().toStdString();

    at(1000);
    dictate();
    recognition.answer(recognised("Again."));
    EXPECT_EQ(state.status(), "6 characters inserted.");
}

// The microphone goes away in the middle of a dictation: it ends at once with what was heard,
// which is still recognised and written, the status says why it ended; the next one works.
TEST_F(FinishingTest, AMicrophoneLostMidDictationStillWritesWhatItHeard) {
    controller.beginHold(false);
    speak();
    audio.unplug();
    settle();
    EXPECT_EQ(state.phase(), Phase::processing);
    EXPECT_EQ(state.status(), "The microphone went away. Writing what it heard…");
    EXPECT_EQ(windows.calls.join(", "), "bar on, bar off");
    at(250);
    ASSERT_EQ(recognition.waiting.size(), 1u);
    EXPECT_EQ(QFileInfo(recognition.waiting.front().filePath).size(), 44 + 2 * 2048);
    recognition.answer(recognised("Hello."));
    EXPECT_EQ(history.last()->text, "Hello.");
    EXPECT_EQ(insertion.calls.back().text, "Hello.");
    EXPECT_EQ(state.status(), "6 characters inserted.");
    EXPECT_TRUE(recordings().isEmpty());

    // Lost before a single sample arrived: nothing to recognise, and the status says so.
    at(1000);
    controller.beginHold(false);
    audio.unplug();
    settle();
    at(1250);
    EXPECT_EQ(state.phase(), Phase::error);
    EXPECT_EQ(state.status(), "No sound reached the microphone. Check the input in Settings.");

    // The next dictation records again.
    at(2000);
    dictate();
    EXPECT_EQ(recognition.waiting.size(), 1u);
}

// The engine's model starts loading at the press, and the status says when the user has to
// wait for it (whether the engine needs that is speech to text's to say).
TEST_F(FinishingTest, WhisperModelLoadsWhileTheUserSpeaks) {
    struct Case {
        bool ready;
        QString status;
    };
    for (const Case& c : {Case{true, "Writing…"}, Case{false, "Loading Whisper…"}}) {
        recognition.ready = c.ready;
        recognition.prepared = false;
        controller.beginHold(false);
        EXPECT_TRUE(recognition.prepared);
        speak();
        at(static_cast<int>(clock.now().count()) + 300);
        controller.endHold();
        EXPECT_EQ(state.status(), c.status);
        at(static_cast<int>(clock.now().count()) + 250);
        recognition.answer(recognised("Hi."));
    }
}

TEST_F(FinishingTest, ArmingRetriesUntilTheKeyboardCanBeWatched) {
    arming.shutdown();
    FakeKeySource lockedKeys;
    lockedKeys.canStart = false;
    HotKeyCenter center{lockedKeys, clock};
    HotKeyArming waiting{center, controller, state, prefs, clock};
    state.setPhase(Phase::idle, "Ready.");
    waiting.armWithRetry();
    waiting.armWithRetry();
    EXPECT_EQ(state.status(), AppState::grantAccessibilityMessage());
    EXPECT_EQ(state.phase(), Phase::idle);
    EXPECT_EQ(clock.pending(), 1u); // one retry timer, however often arming was asked for

    at(2000);
    EXPECT_EQ(state.status(), AppState::grantAccessibilityMessage());
    lockedKeys.canStart = true;
    at(3999);
    EXPECT_FALSE(center.isRunning());
    at(4000);
    EXPECT_TRUE(center.isRunning());
    EXPECT_EQ(state.status(), "Ready. Hold Right Alt.");
    EXPECT_EQ(clock.pending(), 0u);

    lockedKeys.press(KeyCode::rightAlt);
    at(4300);
    EXPECT_EQ(state.phase(), Phase::recording);
    waiting.shutdown();
    controller.shutdown();
}

TEST_F(FinishingTest, ChangingAKeyForgetsKeysHeldAndTaps) {
    keys.press(KeyCode::rightAlt);
    keys.release(KeyCode::rightAlt); // a tap: the next press would be a double-hold
    ASSERT_TRUE(hotKeys.rhythm().remembersTap());
    hotKeys.setHandsFreeDown(true);
    prefs.setHandsFreeKey(HotKeyChoice::rightShift);
    EXPECT_EQ(hotKeys.handsFreeKey(), HotKeyChoice::rightShift);
    EXPECT_FALSE(hotKeys.handsFreeDown());
    EXPECT_FALSE(hotKeys.rhythm().remembersTap());

    keys.press(KeyCode::rightAlt);
    prefs.setHotKey(HotKeyChoice::leftOption);
    EXPECT_EQ(hotKeys.holdKey(), HotKeyChoice::leftOption);
    EXPECT_FALSE(hotKeys.holdDown());
    at(1000);
    EXPECT_EQ(state.phase(), Phase::idle); // the old key's pending press was forgotten
}

// Quitting in the middle of a dictation deletes its recording, and one still being recognised;
// nothing is written afterwards.
TEST_F(FinishingTest, ShutdownDeletesRecordingsAndWritesNothingAfter) {
    controller.beginHold(false);
    speak();
    ASSERT_EQ(recordings().size(), 1);
    stop();
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_FALSE(keys.isRunning());
}

TEST_F(FinishingTest, ShutdownDuringRecognitionDeletesTheFileAndDropsTheText) {
    dictate();
    ASSERT_EQ(recordings().size(), 1);
    stop();
    EXPECT_TRUE(recordings().isEmpty());
    recognition.answer(recognised("Too late."));
    EXPECT_TRUE(insertion.calls.empty());
    EXPECT_TRUE(history.items().isEmpty());
    keys.press(KeyCode::rightAlt);
    at(2000);
    controller.beginHold(false);
    EXPECT_FALSE(recorder.isRecording());
}

} // namespace
} // namespace vesk
