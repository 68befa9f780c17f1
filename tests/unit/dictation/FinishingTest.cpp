#include "DictationFixture.h"

#include "cleanup/TextCleaner.h"
#include "hotkey/KeyCodes.h"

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

// Write mode that depends on the spoken language: recognise as spoken, translate the raw text
// into the target chosen from what was heard (or from a language pinned meanwhile), and clean it
// with the target language's rules.
TEST_F(FinishingTest, WriteModeDetectsTheSpokenLanguage) {
    struct Case {
        const char* name;
        std::optional<QString> hint;
        std::optional<QString> pinnedMeanwhile;
        QString translated;
        std::optional<FakeTextTranslator::Call> translation;
        QString target;
        CleanLanguage rules;
    };
    const QString raw = "ok so um send it";
    const Case cases[] = {
        {"spoken en, written es", "en", std::nullopt, "eh hola coma qué tal",
         FakeTextTranslator::Call{raw, "en", "es"}, "es", CleanLanguage::spanish},
        {"spoken es, written en", "es", std::nullopt, "um hello comma jon",
         FakeTextTranslator::Call{raw, "es", "en"}, "en", CleanLanguage::english},
        {"no hint: the remembered target", std::nullopt, std::nullopt, "um hello comma friend",
         FakeTextTranslator::Call{raw, std::nullopt, "en"}, "en", CleanLanguage::english},
        {"pinned language other than en and es", "en", "fr", "euh bonjour comma ami",
         FakeTextTranslator::Call{raw, "en", "fr"}, "fr", CleanLanguage::other},
        {"already in the pinned language", "en", "en", "", std::nullopt, "en",
         CleanLanguage::english},
    };
    dictionary.add("jon", "John", false);
    prefs.setUsualSpeech(UsualSpeech::detect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.setLastWriteTarget("fr");
        state.setSessionPin(std::nullopt);
        translator.calls.clear();
        translator.reply = c.translated;

        dictate(/*write=*/true);
        ASSERT_EQ(recognition.waiting.size(), 1u);
        EXPECT_FALSE(recognition.waiting.front().writeTarget); // recognised as spoken
        state.setSessionPin(c.pinnedMeanwhile);
        TranscriptResult base = recognised("Ok so send it.");
        base.rawModelText = raw;
        base.spokenLanguageHint = c.hint;
        recognition.answer(base);
        settle(); // the cleaned translation comes back through the main loop

        if (c.translation) {
            ASSERT_EQ(translator.calls.size(), 1u);
            EXPECT_EQ(translator.calls.front(), *c.translation);
        } else {
            EXPECT_TRUE(translator.calls.empty());
        }
        ASSERT_TRUE(history.last());
        QString expected = base.insertedText;
        if (c.translation) {
            const CleanOptions options;
            expected = TextCleaner::clean(c.translated, dictionary.entries(), options, c.rules);
            // The language's rules make a difference for this text.
            const CleanLanguage contrast =
                c.rules == CleanLanguage::other ? CleanLanguage::english : CleanLanguage::other;
            EXPECT_NE(expected,
                      TextCleaner::clean(c.translated, dictionary.entries(), options, contrast));
        }
        EXPECT_EQ(insertion.calls.back().text, expected);
        EXPECT_EQ(history.last()->text, expected);
        EXPECT_EQ(history.last()->mode, "write");
        EXPECT_EQ(history.last()->targetLanguage, c.target);
        EXPECT_EQ(prefs.lastWriteTarget(), c.target);
        EXPECT_EQ(state.phase(), Phase::idle);
    }
    EXPECT_TRUE(recordings().isEmpty());

    // A translation that cannot be made is the dictation's error.
    state.setSessionPin(std::nullopt);
    translator.reply = RecognitionFailure(VeskSpeechError::translationUnavailable("en"));
    dictate(/*write=*/true);
    TranscriptResult spanish = recognised("Hola.");
    spanish.spokenLanguageHint = "es";
    recognition.answer(spanish);
    EXPECT_EQ(state.phase(), Phase::error);
    EXPECT_EQ(state.status(), VeskSpeechError::translationUnavailable("en").errorDescription());
    EXPECT_TRUE(recordings().isEmpty());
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

// With the Whisper engine the model starts loading at the press, and the status says when the
// user has to wait for it.
TEST_F(FinishingTest, WhisperModelLoadsWhileTheUserSpeaks) {
    struct Case {
        QString engine;
        bool ready;
        bool prepared;
        QString status;
    };
    for (const Case& c :
         {Case{"apple", false, false, "Writing…"}, Case{"whisper", true, true, "Writing…"},
          Case{"whisper", false, true, "Loading Whisper…"}}) {
        prefs.setEngine(c.engine);
        recognition.ready = c.ready;
        recognition.prepared = false;
        controller.beginHold(false);
        EXPECT_EQ(recognition.prepared, c.prepared) << c.engine.toStdString();
        speak();
        at(static_cast<int>(clock.now().count()) + 300);
        controller.endHold();
        EXPECT_EQ(state.status(), c.status);
        at(static_cast<int>(clock.now().count()) + 250);
        recognition.answer(recognised("Hi."));
    }
}

TEST_F(FinishingTest, ArmingRetriesUntilTheKeyboardCanBeWatched) {
    controller.shutdown();
    FakeKeySource lockedKeys;
    lockedKeys.canStart = false;
    HotKeyCenter center{lockedKeys, clock};
    DictationController waiting{{state, prefs, dictionary, history, recorder, recognition,
                                 translator, inserter, center, lockedKeys, sound, windows, clock}};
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
}

TEST_F(FinishingTest, ChangingAKeyForgetsKeysHeldAndTaps) {
    keys.press(KeyCode::rightAlt);
    keys.release(KeyCode::rightAlt); // a tap: the next press would be a double-hold
    ASSERT_TRUE(hotKeys.rhythm().lastTapAt);
    hotKeys.setHandsFreeDown(true);
    prefs.setHandsFreeKey(HotKeyChoice::rightShift);
    EXPECT_EQ(hotKeys.handsFreeKey(), HotKeyChoice::rightShift);
    EXPECT_FALSE(hotKeys.handsFreeDown());
    EXPECT_FALSE(hotKeys.rhythm().lastTapAt);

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
    controller.shutdown();
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_FALSE(keys.isRunning());
}

TEST_F(FinishingTest, ShutdownDuringRecognitionDeletesTheFileAndDropsTheText) {
    dictate();
    ASSERT_EQ(recordings().size(), 1);
    controller.shutdown();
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
