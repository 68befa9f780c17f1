// Write mode: the engine's languages, the detector and the local translator decide whether a
// dictation is translated, and the result is cleaned in the target's language.
#include "cleanup/TextCleaner.h"
#include "dictionary/WordDictionary.h"
#include "fakes/FakeLanguageDetector.h"
#include "fakes/FakeSpeechBackend.h"
#include "fakes/FakeTranslationBackend.h"
#include "fakes/FakeWhisperDecoding.h"
#include "fakes/MemorySettingsStore.h"
#include "state/Prefs.h"
#include "stt/LocalTranslator.h"
#include "stt/SpeechTranscriber.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Puts a real SpeechTranscriber, Prefs, WordDictionary and LocalTranslator over fakes for the
// speech engine, Whisper, the translation backend and the language detector. gtest builds a new
// fixture for each test, so engine choices and replies set in one test do not reach the next;
// within a test the fakes keep what the previous case left in them.
class WriteRoutingTest : public ::testing::Test {
  protected:
    // Whisper is the engine the tests start from. The pairs are one-way: es>pt is there and pt>es
    // is not, and no pair starts at German, which the missing-pair test relies on.
    WriteRoutingTest() {
        prefs.setEngine("whisper");
        prefs.setWhisperModel("ggml-small");
        translations.pairs = {{"es", "en"}, {"en", "es"}, {"es", "pt"}};
    }

    // Asks for a fixed target: the third field, the rule that would choose a target from the
    // spoken language, stays empty.
    SpeechTranscriber::ResultOutcome run(const QString& target) {
        return recognise(DictationRequest{"/tmp/dictation.wav", OutputMode::write(target), {}});
    }

    // Turns the callback of SpeechTranscriber::recognise into a return value, so that a test reads
    // top to bottom. The result may need both a pool thread and this thread's event loop, so this
    // has to keep both going until the callback has run.
    SpeechTranscriber::ResultOutcome recognise(const DictationRequest& request) {
        std::optional<SpeechTranscriber::ResultOutcome> outcome;
        transcriber.recognise(request,
                              [&](const SpeechTranscriber::ResultOutcome& o) { outcome = o; });
        // Waiting lets the pool's jobs finish, and processing events delivers what they queued for
        // this thread; that may start another job, hence the alternation. The limit of 1000 rounds
        // makes a callback that never comes a failed expectation instead of a hang.
        for (int round = 0; !outcome && round < 1000; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(outcome);
        // Without an outcome the caller still gets a valid variant, holding the empty failure, so
        // its own holds_alternative check can report the problem.
        return outcome.value_or(RecognitionFailure(TranscribeError::empty()));
    }

    // Expected texts go through the real cleaner, so the tests pin which text and which language
    // reached it and not the cleaning rules themselves. The entries are empty here; a test that
    // adds dictionary words has to pass them itself.
    static QString cleaned(const QString& text, CleanLanguage language) {
        return TextCleaner::clean(text, {}, CleanOptions{}, language);
    }

    // Members are built in this order and destroyed in reverse. The transcriber takes the ones
    // above it by reference or pointer, so it has to stay last.
    MemorySettingsStore store;
    Prefs prefs{store, kRecommendedModel};
    WordDictionary dictionary{testenv::root() + "/write-dictionary.json"};
    FakeSpeechBackend backend;
    MultiLocaleRecognizer recognizer{backend};
    FakeWhisperDecoding whisper;
    FakeTranslationBackend translations;
    LocalTranslator translator{translations, QStringLiteral("en")};
    FakeLanguageDetector detector;
    SpeechTranscriber transcriber{recognizer, prefs, dictionary, &whisper,
                                  SpeechTranscriber::Translation{&translator, &detector}};
};

// Each case runs a whole dictation. The fake translator marks its answer with the direction, so
// "es>en: sí" shows both that a translation took place and which pair it used.
TEST_F(WriteRoutingTest, TranslatesOnlyWhenTheTextIsNotYetInTheTarget) {
    struct Case {
        const char* name;
        QString target;
        QString text;                    // what Whisper returned
        std::optional<QString> language; // the language Whisper heard
        QString detected;                // what the detector says of the text ("" = nothing)
        QString expectedText;            // before cleaning
        bool translated;
    };
    // With target "en" and Spanish heard, the detector settles whether Whisper's text still needs
    // translating: "en" keeps the text, "es" sends it through es>en. When the detector says
    // nothing, as for "sí", the heard language counts, so the text is translated too.
    const Case cases[] = {
        {"Spanish speech written in Spanish", "es", "hola equipo", "es", "", "hola equipo", false},
        {"English speech written in English", "en", "hi team", "en", "", "hi team", false},
        {"the translate task gave English", "en", "good morning team", "es", "en",
         "good morning team", false},
        {"the translate task left it in Spanish", "en", "buenos días equipo", "es", "es",
         "es>en: buenos días equipo", true},
        {"a short Spanish answer the detector cannot judge", "en", "sí", "es", "", "es>en: sí",
         true},
        {"Spanish speech written in Portuguese", "pt", "hola equipo", "es", "",
         "es>pt: hola equipo", true},
    };
    for (const Case& c : cases) {
        // The fakes live through the whole loop, so their state is reset for each case; the last
        // recorded call read below then belongs to this case.
        whisper.calls.clear();
        translations.reply = nullptr;
        whisper.reply = WhisperDecoding::Decoded{c.text, c.language};
        detector.languages.clear();
        // Leaving the text out of the fake's table is how a case says that the detector has no
        // answer.
        if (!c.detected.isEmpty())
            detector.languages.insert(c.text, c.detected);
        const auto outcome = run(c.target);
        // ASSERT leaves the test at once, so the std::get below cannot throw on a failure outcome.
        ASSERT_TRUE(std::holds_alternative<TranscriptResult>(outcome)) << c.name;
        const TranscriptResult result = std::get<TranscriptResult>(outcome);
        EXPECT_EQ(result.insertedText,
                  cleaned(c.expectedText, TextCleaner::languageForTarget(c.target)))
            << c.name;
        // The raw text stays what Whisper returned, also when the inserted text is a translation
        // of it.
        EXPECT_EQ(result.rawModelText, c.text) << c.name;
        EXPECT_EQ(result.spokenLanguageHint, c.language) << c.name;
        EXPECT_EQ(result.mode, OutputMode::write(c.target)) << c.name;
        EXPECT_EQ(result.targetLanguage, c.target) << c.name;
        // The translator is named only when it did the work: Spanish written in Portuguese gives
        // "ggml-small + Apertium", Spanish written in Spanish gives "ggml-small".
        EXPECT_EQ(result.modelName, c.translated ? "ggml-small + Apertium" : "ggml-small")
            << c.name;

        const whisper::DecodingOptions& options = whisper.calls.back().options;
        // Whisper's translate task can only produce English. For another target it transcribes,
        // and the local translator does the rest.
        EXPECT_EQ(options.task,
                  c.target == "en" ? whisper::Task::translate : whisper::Task::transcribe)
            << c.name;
        // No language is forced on Whisper and detection is on, because the language it hears is
        // an input to the decision whether to translate.
        EXPECT_EQ(options.language, std::nullopt) << c.name;
        EXPECT_TRUE(options.detectLanguage) << c.name;
    }
}

// Write mode where the spoken language decides: recognised as spoken (Whisper transcribes with
// language detection), the rule names the target from the language heard, the recogniser's raw
// text is translated unless it already is in the target, and cleaned with the target's rules.
TEST_F(WriteRoutingTest, TheSpokenLanguageChoosesTheTarget) {
    struct Case {
        const char* name;
        std::optional<QString> spoken;
        QString target;       // what the rule answers
        QString expectedText; // before cleaning
        bool translated;
    };
    // Gives the cleaner something to work on: a filler, a spoken punctuation word and the word
    // that the dictionary entry below covers.
    const QString text = "ok so um send it comma jon";
    const Case cases[] = {
        {"spoken en, written es", "en", "es", "en>es: " + text, true},
        {"spoken es, written en", "es", "en", "es>en: " + text, true},
        // The translator takes the user's language (English here) when none was heard.
        {"nothing heard of the language", std::nullopt, "es", "en>es: " + text, true},
        {"a target other than en and es", "en", "pt", "en>pt: " + text, true},
        {"already in the target", "en", "en", text, false},
    };
    // Replaces the fixture's pairs with the three directions the cases take. None leads to "it",
    // which the failure at the end of the test needs.
    translations.pairs = {{"en", "es"}, {"es", "en"}, {"en", "pt"}};
    dictionary.add("jon", "John", false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        whisper.calls.clear();
        whisper.reply = WhisperDecoding::Decoded{text, c.spoken};
        // Records what the rule was asked. Comparing it with a one-element list below shows that
        // the rule ran exactly once and got the language heard, or nullopt when there was none.
        std::vector<std::optional<QString>> asked;
        const auto outcome =
            recognise(DictationRequest{"/tmp/dictation.wav", OutputMode::write("en"),
                                       [&](const std::optional<QString>& spoken) {
                                           asked.push_back(spoken);
                                           return c.target;
                                       }});
        ASSERT_TRUE(std::holds_alternative<TranscriptResult>(outcome));
        const TranscriptResult result = std::get<TranscriptResult>(outcome);
        EXPECT_EQ(asked, std::vector<std::optional<QString>>{c.spoken});
        EXPECT_EQ(result.insertedText,
                  TextCleaner::clean(c.expectedText, dictionary.entries(), CleanOptions{},
                                     TextCleaner::languageForTarget(c.target)));
        EXPECT_EQ(result.rawModelText, text);
        EXPECT_EQ(result.spokenLanguageHint, c.spoken);
        // The request was made with write("en"), so for the targets "es" and "pt" this shows that
        // the rule's answer replaces the requested mode.
        EXPECT_EQ(result.mode, OutputMode::write(c.target));
        EXPECT_EQ(result.targetLanguage, c.target);
        EXPECT_EQ(result.modelName, c.translated ? "ggml-small + Apertium" : "ggml-small");
        // Recognised as spoken: Whisper transcribes, it does not translate.
        ASSERT_EQ(whisper.calls.size(), 1u);
        // With a fixed English target the test above expects the translate task. Here "spoken es,
        // written en" transcribes as well, because the target is known only after the language has
        // been heard.
        EXPECT_EQ(whisper.calls.back().options.task, whisper::Task::transcribe);
    }

    // A translation that cannot be made is the dictation's error.
    whisper.reply = WhisperDecoding::Decoded{"bom dia", QStringLiteral("pt")};
    const auto failed = recognise(
        DictationRequest{"/tmp/dictation.wav", OutputMode::write("en"),
                         [](const std::optional<QString>&) { return QStringLiteral("it"); }});
    ASSERT_TRUE(std::holds_alternative<RecognitionFailure>(failed));
    // Portuguese was heard and no pair leads to "it". The error names the target the rule chose,
    // not the "en" of the request.
    EXPECT_EQ(std::get<RecognitionFailure>(failed),
              RecognitionFailure(VeskSpeechError::translationUnavailable("it")));
}

TEST_F(WriteRoutingTest, FailuresReachTheCallerUnchanged) {
    // The system recogniser cannot write in another language; nothing is recognised.
    prefs.setEngine("apple");
    // The transcriber was built while the engine was still "whisper", so this also shows that the
    // setting is read for each dictation.
    auto outcome = run("en");
    ASSERT_TRUE(std::holds_alternative<RecognitionFailure>(outcome));
    EXPECT_EQ(std::get<RecognitionFailure>(outcome),
              RecognitionFailure(VeskSpeechError::translationRequiresWhisper()));
    // The refusal comes before any decoding: Whisper was not asked at all.
    EXPECT_TRUE(whisper.calls.empty());

    // A pair that is not installed.
    prefs.setEngine("whisper");
    whisper.reply = WhisperDecoding::Decoded{"guten Morgen", QStringLiteral("de")};
    // The only pair into Portuguese starts at Spanish, so German has no way there. The error
    // carries the target and not the language heard.
    outcome = run("pt");
    ASSERT_TRUE(std::holds_alternative<RecognitionFailure>(outcome));
    EXPECT_EQ(std::get<RecognitionFailure>(outcome),
              RecognitionFailure(VeskSpeechError::translationUnavailable("pt")));

    // The engine's own failure.
    whisper.reply = WhisperDecoding::Failure{"The model could not be loaded."};
    outcome = run("es");
    ASSERT_TRUE(std::holds_alternative<RecognitionFailure>(outcome));
    // The engine's message arrives word for word, without a text of the transcriber's own around
    // it.
    EXPECT_EQ(std::get<RecognitionFailure>(outcome).description(),
              "The model could not be loaded.");
}

} // namespace
} // namespace vesk
