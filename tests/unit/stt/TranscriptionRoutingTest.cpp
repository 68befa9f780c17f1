/*
 * Runs SpeechTranscriber from an audio path to its outcome, with a fake system recogniser and a
 * fake Whisper decoder behind it. The tests set preferences and canned replies, start a
 * transcription, then compare the outcome with what the two fakes recorded. The engine preference
 * decides which fake is used, and the dictionary feeds both the recogniser's context and the
 * cleaning of the text. Results arrive through the thread pool and the main loop, so a test has to
 * pump both before it can look at an outcome.
 */
#include "cleanup/TextCleaner.h"
#include "dictionary/WordDictionary.h"
#include "fakes/FakeSpeechBackend.h"
#include "fakes/FakeWhisperDecoding.h"
#include "fakes/MemorySettingsStore.h"
#include "state/Prefs.h"
#include "stt/SpeechTranscriber.h"
#include "stt/WhisperModels.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace vesk {
namespace {

class TranscriptionRoutingTest : public ::testing::Test {
  protected:
    TranscriptionRoutingTest() {
        backend.addLocale("es-CO");
        backend.addLocale("en-US");
        dictionary.add("jon", "John", false);
    }

    // Turns the callback into a return value. If no outcome arrives within 1000 rounds, the
    // expectation fails and the caller gets a failure outcome instead of reading an empty
    // optional.
    SpeechTranscriber::ResultOutcome run() {
        std::optional<SpeechTranscriber::ResultOutcome> outcome;
        transcriber.runTranscribe("/tmp/dictation.wav",
                                  [&](const SpeechTranscriber::ResultOutcome& o) { outcome = o; });
        // Cleanup runs on a worker and comes back through the main loop.
        for (int round = 0; !outcome && round < 1000; ++round) {
            // Waiting first lets the worker finish and post its result; processing events then
            // delivers it. The pair repeats because a delivered event may put new work on the
            // pool.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function with a
        // return type does not allow.
        EXPECT_TRUE(outcome);
        return outcome.value_or(RecognitionFailure(TranscribeError::empty()));
    }

    // Computes the expected text with the real cleaner, so the tests check which entries and
    // options the transcriber passes on, not the cleaning rules themselves.
    static QString cleaned(const QString& raw, const QList<DictionaryEntry>& entries,
                           bool removeFillers) {
        CleanOptions options;
        options.removeFillers = removeFillers;
        return TextCleaner::clean(raw, entries, options, CleanLanguage::both);
    }

    // Declaration order matters: the recogniser and the transcriber are built from the members
    // above them and are destroyed before them.
    MemorySettingsStore store;
    Prefs prefs{store, WhisperModels::recommendedDefault()};
    WordDictionary dictionary{testenv::root() + "/routing-dictionary.json"};
    FakeSpeechBackend backend;
    FakeWhisperDecoding whisper;
    MultiLocaleRecognizer recognizer{backend};
    SpeechTranscriber transcriber{recognizer, prefs, dictionary, &whisper};
};

TEST_F(TranscriptionRoutingTest, SystemRecogniserResultIsCleanedWithTheDictionary) {
    for (const bool removeFillers : {true, false}) {
        prefs.setRemoveFillers(removeFillers);
        prefs.setAutoPunctuation(true);
        const QString raw = "um please call jon tomorrow";
        // Both locales answer the same recording. The en-US text, given 0.9, must win over the
        // es-CO text, given 0.3, and rawModelText shows which one was taken.
        backend.setReply("en-US", FakeSpeechBackend::text(raw, {0.9f}));
        backend.setReply("es-CO", FakeSpeechBackend::text("un pleas col jon", {0.3f}));

        const auto outcome = run();
        ASSERT_TRUE(std::holds_alternative<TranscriptResult>(outcome));
        const TranscriptResult result = std::get<TranscriptResult>(outcome);
        EXPECT_EQ(result.rawModelText, raw);
        EXPECT_EQ(result.insertedText, cleaned(raw, dictionary.entries(), removeFillers));
        EXPECT_TRUE(result.insertedText.contains("John"));
        // The filler survives exactly when its removal is switched off. The comparison ignores
        // case because punctuation may capitalise the first word.
        EXPECT_EQ(result.insertedText.contains("um ", Qt::CaseInsensitive), !removeFillers);
        EXPECT_EQ(result.spokenLanguageHint, std::nullopt);
        EXPECT_EQ(result.mode, OutputMode::transcribe());
        EXPECT_EQ(result.targetLanguage, std::nullopt);
        EXPECT_EQ(result.modelName, "PocketSphinx");
        EXPECT_TRUE(whisper.calls.empty());
    }
    // The mixed languages of the preferences, punctuation, and every spoken form as context.
    const auto tasks = backend.started();
    // Two runs with two locales make four tasks; the first two belong to the first run.
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(tasks[0].locale, "es-CO");
    EXPECT_EQ(tasks[1].locale, "en-US");
    EXPECT_TRUE(tasks[0].request.addsPunctuation);
    QStringList spoken;
    for (const DictionaryEntry& entry : dictionary.entries())
        spoken << entry.spoken;
    EXPECT_EQ(tasks[0].request.contextualStrings, spoken);
}

TEST_F(TranscriptionRoutingTest, ErrorsReachTheCallerUnchanged) {
    backend.setReply("en-US", SpeechTaskReport::failure("decoder crashed"));
    // A reply of spaces counts as no text, so the error from the other locale reaches the caller
    // instead of an empty transcript.
    backend.setReply("es-CO", FakeSpeechBackend::text("   "));
    const auto apple = run();
    ASSERT_TRUE(std::holds_alternative<RecognitionFailure>(apple));
    EXPECT_EQ(std::get<RecognitionFailure>(apple).description(), "decoder crashed");

    prefs.setEngine("whisper");
    // The true flag marks a recording without speech, and it must still be recognisable after
    // passing through the transcriber.
    whisper.reply = WhisperDecoding::Failure{"Nothing was recognised.", true};
    const auto fromWhisper = run();
    ASSERT_TRUE(std::holds_alternative<RecognitionFailure>(fromWhisper));
    EXPECT_TRUE(std::get<RecognitionFailure>(fromWhisper).isWhisperNothingRecognised());
}

// Only the Whisper engine has a model to load at the press and to wait for; the system
// recogniser's models stay loaded.
TEST_F(TranscriptionRoutingTest, OnlyWhisperLoadsAtThePressAndCanKeepTheUserWaiting) {
    whisper.ready = false;
    for (const char* engine : {"apple", "whisper"}) {
        SCOPED_TRACE(engine);
        prefs.setEngine(engine);
        // One fake serves both passes, so the count starts again at zero for each engine.
        whisper.prepares = 0;
        transcriber.prepare();
        const bool isWhisper = QString(engine) == "whisper";
        EXPECT_EQ(whisper.prepares, isWhisper ? 1 : 0);
        EXPECT_EQ(transcriber.isReady(), !isWhisper);
    }
}

TEST_F(TranscriptionRoutingTest, WhisperGetsTheLanguageOfThePreferencesAndNamesItsModel) {
    struct Case {
        QString localeID;
        std::optional<std::string> language;
        bool detect;
    };
    prefs.setEngine("whisper");
    prefs.setWhisperModel("ggml-small");
    // The decoder's token context must come out as the sample length in the options checked below.
    whisper.tokenContext = 448;
    whisper.reply = WhisperDecoding::Decoded{"hola jon", QStringLiteral("es")};
    // "mixed" gives no language and turns detection on; "es-CO" is shortened to "es" and turns
    // detection off.
    for (const Case& c : {Case{"mixed", std::nullopt, true}, Case{"es-CO", "es", false}}) {
        prefs.setLocaleID(c.localeID);
        const auto outcome = run();
        ASSERT_TRUE(std::holds_alternative<TranscriptResult>(outcome));
        const TranscriptResult result = std::get<TranscriptResult>(outcome);
        EXPECT_EQ(result.rawModelText, "hola jon");
        EXPECT_EQ(result.insertedText, cleaned("hola jon", dictionary.entries(), true));
        // The hint is the language the decoder reported, so it is "es" even when the preference
        // named none.
        EXPECT_EQ(result.spokenLanguageHint, QStringLiteral("es"));
        EXPECT_EQ(result.mode, OutputMode::transcribe());
        EXPECT_EQ(result.targetLanguage, std::nullopt);
        EXPECT_EQ(result.modelName, "ggml-small");

        const whisper::DecodingOptions& options = whisper.calls.back().options;
        EXPECT_EQ(options.language, c.language) << c.localeID.toStdString();
        EXPECT_EQ(options.detectLanguage, c.detect) << c.localeID.toStdString();
        EXPECT_EQ(options.task, whisper::Task::transcribe);
        EXPECT_EQ(options.sampleLength, 448);
        EXPECT_EQ(options.chunkingStrategy, whisper::ChunkingStrategy::voiceActivity);
        EXPECT_FALSE(options.withoutTimestamps);
        EXPECT_EQ(options.noSpeechThreshold, 0.6);
    }
    // After two Whisper runs the system recogniser has not been asked for anything.
    EXPECT_TRUE(backend.started().empty());

    // Only exactly "whisper" chooses Whisper.
    prefs.setEngine("Whisper");
    backend.setReply("en-US", FakeSpeechBackend::text("hello"));
    backend.setReply("es-CO", FakeSpeechBackend::text("hola"));
    prefs.setLocaleID("mixed");
    const auto outcome = run();
    ASSERT_TRUE(std::holds_alternative<TranscriptResult>(outcome));
    EXPECT_EQ(std::get<TranscriptResult>(outcome).modelName, "PocketSphinx");
}

} // namespace
} // namespace vesk
