// The Whisper engine with a real model (scripts/test-model) on synthesized English and Spanish
// speech, decoded with the options a dictation uses.
#include "RealModel.h"

#include "stt/SpeechTranscriber.h"
#include "stt/SpokenText.h"
#include "stt/WhisperAudio.h"
#include "support/TestEnvironment.h"
#include "whisper/ModelCatalog.h"
#include "whisper/WhisperPipeline.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace vesk {
namespace {

struct Heard {
    QString text;
    std::string language;
    whisper::TranscriptionStats stats;
};

class RealWhisperModel : public ::testing::Test {
  protected:
    // Runs before each test and loads the weights anew. A failed ASSERT here keeps the test body
    // from running, so the tests can use `pipeline_` without checking it.
    void SetUp() override {
        QString problem;
        const QString weights = realmodel::weightsFile(&problem);
        ASSERT_FALSE(weights.isEmpty()) << problem.toStdString();
        auto loaded = whisper::WhisperPipeline::load(weights.toStdString(), 2);
        ASSERT_TRUE(loaded) << loaded.error().message;
        pipeline_ = loaded.value();
    }

    // Returns the path to transcribe, which is the padded copy when `silenceAfter` (in seconds) is
    // above zero. Failures are only recorded, since ASSERT cannot be used in a function that
    // returns a value; the test then goes on with whatever file is there.
    QString spoken(const QString& text, const QString& language, double silenceAfter = 0) {
        const QString path =
            QDir(testenv::root()).filePath(QStringLiteral("speech%1.wav").arg(++clips_));
        EXPECT_TRUE(realmodel::speak(text, language, path)) << "flite, espeak-ng or sox failed";
        if (silenceAfter > 0) {
            const QString padded = path + QStringLiteral(".padded.wav");
            EXPECT_EQ(
                QProcess::execute("sox", {path, padded, "pad", "0", QString::number(silenceAfter)}),
                0);
            return padded;
        }
        return path;
    }

    // Records a failure and returns early when the audio cannot be read or decoded. The caller
    // then gets an empty text and language, so its own checks fail as well.
    Heard transcribe(const QString& path, const whisper::DecodingOptions& options) {
        Heard heard;
        const auto samples = readWhisperAudio(path);
        EXPECT_TRUE(samples) << path.toStdString();
        if (!samples)
            return heard;
        const auto segments = pipeline_->transcribe(samples.value(), options, {}, &heard.stats);
        EXPECT_TRUE(segments) << segments.error().message;
        if (!segments)
            return heard;
        QStringList texts;
        for (const auto& segment : segments.value())
            texts << QString::fromStdString(segment.text);
        heard.text = SpokenText::from(texts.join(' '));
        // The first segment's language stands for the whole recording. With no segments, as
        // silence may give, it stays empty instead of reading a front element that does not exist.
        heard.language = segments->empty() ? std::string() : segments->front().language;
        return heard;
    }

    // Without a language the model has to detect it; with one, that language is forced.
    static whisper::DecodingOptions dictation(std::optional<QString> language = std::nullopt) {
        return SpeechTranscriber::transcribeOptions(language, whisper::kMaxTokenContext);
    }

    std::shared_ptr<const whisper::WhisperPipeline> pipeline_;
    // Keeps clip names apart within one test. It starts at 0 again for the next test while the
    // folder stays the same, so a later speech1.wav replaces an earlier one.
    int clips_ = 0;
};

TEST_F(RealWhisperModel, WritesWhatWasSaidAndDetectsItsLanguage) {
    struct Case {
        const char* language;
        const char* text;
    };
    for (const Case& c : {
             Case{"en", "Please remember to water the plants on Sunday morning."},
             Case{"en", "Could you send me the address of the new office before lunch?"},
             Case{"es", "Buenos días, quisiera reservar una mesa para esta noche."},
             Case{"es", "El tren sale de la estación a las ocho de la mañana."},
         }) {
        SCOPED_TRACE(c.text);
        const QString path = spoken(QString::fromUtf8(c.text), c.language);
        const Heard heard = transcribe(path, dictation());
        EXPECT_EQ(heard.language, c.language);
        const int words = static_cast<int>(realmodel::words(QString::fromUtf8(c.text)).size());
        // One error is allowed per five words, rounded down: the nine-word sentences may have 1
        // and the twelve-word ones 2.
        EXPECT_LE(realmodel::wordErrors(QString::fromUtf8(c.text), heard.text), words / 5)
            << heard.text.toStdString();
        // A few seconds of speech: encoded in a window fitted to it, which held.
        EXPECT_LT(heard.stats.audioPositions, 1500);
        EXPECT_FALSE(heard.stats.fittedWindowGivenUp);
    }
}

TEST_F(RealWhisperModel, AForcedLanguageIsWrittenInThatLanguage) {
    const QString text = QStringLiteral("Mañana vamos a la playa con los niños.");
    const Heard heard = transcribe(spoken(text, "es"), dictation(QStringLiteral("es")));
    EXPECT_EQ(heard.language, "es");
    // The sentence has eight words, so one misheard word passes and an answer in another language
    // does not.
    EXPECT_LE(realmodel::wordErrors(text, heard.text), 1) << heard.text.toStdString();
}

TEST_F(RealWhisperModel, TheTextEndsWhereTheSpeechEnds) {
    // Silence after the words (the key held a little longer) adds nothing, and silence alone is
    // nothing heard: no repeated sentence, no words made up to fill the window.
    const QString text = QStringLiteral("Turn left at the next corner and drive straight ahead.");
    // The sentence has ten words, so repeating it once would add ten errors against the one
    // allowed.
    for (const double silence : {1.0, 5.0, 12.0}) {
        SCOPED_TRACE(silence);
        const Heard heard = transcribe(spoken(text, "en", silence), dictation());
        EXPECT_LE(realmodel::wordErrors(text, heard.text), 1) << heard.text.toStdString();
    }
    const QString quiet = QDir(testenv::root()).filePath(QStringLiteral("quiet.wav"));
    // `-n` gives sox no input file, and trimming that to three seconds writes pure silence in the
    // format the speech clips have.
    ASSERT_EQ(QProcess::execute(
                  "sox", {"-n", "-r", "16000", "-c", "1", "-b", "16", quiet, "trim", "0", "3"}),
              0);
    // Compared exactly, since a single invented word would already be wrong here.
    EXPECT_EQ(transcribe(quiet, dictation()).text.toStdString(), "");
}

TEST_F(RealWhisperModel, AFittedWindowWithoutRoomToEndIsDecodedAgainInTheWholeWindow) {
    // With no silence after the speech the model cannot tell that the speech ended and repeats
    // itself; that text fails the thresholds and the whole window decodes the recording.
    const QString path =
        spoken(QStringLiteral("Can you call me back when you get this message."), "en");
    whisper::DecodingOptions tight = dictation(QStringLiteral("en"));
    // Zero still fits the window to the speech but adds no room after it, while the reset below
    // turns fitting off. The two must not be confused: only the first can lead to a second
    // decoding.
    tight.fittedWindowMargin = 0.0;
    whisper::DecodingOptions whole = dictation(QStringLiteral("en"));
    whole.fittedWindowMargin.reset();
    // Both runs read the same clip with the same forced language, so the window is the only
    // difference between them.
    const Heard retried = transcribe(path, tight);
    const Heard reference = transcribe(path, whole);
    EXPECT_TRUE(retried.stats.fittedWindowGivenUp);
    // The stats describe the decoding that was kept: the whole window's 1500 positions, where a
    // fitted window that holds reports fewer.
    EXPECT_EQ(retried.stats.audioPositions, 1500);
    EXPECT_EQ(retried.text.toStdString(), reference.text.toStdString());
    EXPECT_LE(realmodel::wordErrors(
                  QStringLiteral("can you call me back when you get this message"), retried.text),
              1);
}

} // namespace
} // namespace vesk
