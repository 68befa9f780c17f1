// The real program's `--transcribe FILE --engine whisper` with the real model installed in the
// test's private data folder.
#include "RealModel.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vesk {
namespace {

struct Outcome {
    int status;
    QString out;
};

// Runs the program to its end, waiting at most two minutes. The child inherits this process's
// environment, so it looks for models in the same private XDG folders the test installs into.
Outcome vesk(const QStringList& arguments) {
    QProcess process;
    process.start(VESK_EXECUTABLE, arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(TranscribeWithWhisper, PrintsTheModelTheLanguageTheSecondsAndTheText) {
    QString problem;
    const QString weights = realmodel::weightsFile(&problem);
    ASSERT_FALSE(weights.isEmpty()) << problem.toStdString();
    const QString model = realmodel::installInto(qEnvironmentVariable("XDG_DATA_HOME"), weights);
    const QString english = QDir(testenv::root()).filePath("english.wav");
    const QString text = QStringLiteral("The meeting has been moved to Thursday afternoon.");
    ASSERT_TRUE(realmodel::speak(text, "en", english));

    // The multiline option lets ^ and $ match at line breaks, which is needed because a "file:"
    // line comes first. Group 1 is the language and group 2 the text, as in "whisper/ggml-base",
    // "lang en", "1.25s" and the words, separated by tabs.
    const QRegularExpression line(
        QStringLiteral("^whisper/ggml-base\\tlang (\\w+)\\t\\d+\\.\\d\\ds\\t(.*)$"),
        QRegularExpression::MultilineOption);
    struct Case {
        QStringList extra;
        const char* language;
    };
    // The second case forces Spanish on the English recording: es-CO must be reported as plain
    // "es".
    for (const Case& c :
         {Case{{"--model", model}, "en"}, Case{{"--model", model, "es-CO"}, "es"}}) {
        SCOPED_TRACE(c.extra.join(' ').toStdString());
        const Outcome run =
            vesk(QStringList{"--transcribe", english, "--engine", "whisper"} + c.extra);
        EXPECT_EQ(run.status, 0) << run.out.toStdString();
        EXPECT_TRUE(run.out.startsWith("file: english.wav\n")) << run.out.toStdString();
        const auto match = line.match(run.out);
        ASSERT_TRUE(match.hasMatch()) << run.out.toStdString();
        EXPECT_EQ(match.captured(1).toStdString(), c.language);
        // Only the detected run is scored, because English speech written as Spanish has no
        // reference text to compare with.
        if (QLatin1String(c.language) == QLatin1String("en")) {
            EXPECT_LE(realmodel::wordErrors(text, match.captured(2)), 1) << run.out.toStdString();
        }
    }

    // A model that is not installed is never downloaded here: the line says so.
    const Outcome missing =
        vesk({"--transcribe", english, "--engine", "whisper", "--model", "ggml-tiny"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.contains("whisper/ggml-tiny\tERROR\t")) << missing.out.toStdString();
    // The folder is the one `installInto` would make for this name, so its absence shows that not
    // even an empty model folder was left behind.
    EXPECT_FALSE(
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Vesk/models/ggerganov/whisper.cpp/ggml-tiny")
            .exists());
}

} // namespace
} // namespace vesk
