// The real program's --download-model and --models against the loopback hub, in the test's
// private folders (HF_ENDPOINT points the program at the hub).
#include "fakes/LoopbackHub.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using vesk::LoopbackHub;

struct Outcome {
    int status;
    QString out;
    QString err;
};

class DownloadModelCommand : public ::testing::Test {
  protected:
    DownloadModelCommand() {
        hub_.addFile("ggml-tiny.bin", {bytes_});
        QDir(modelsRoot()).removeRecursively();
    }

    Outcome vesk(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HF_ENDPOINT", QString::fromStdString(hub_.endpoint()));
        process.setProcessEnvironment(environment);
        process.start(VESK_EXECUTABLE, arguments);
        // A recognition with random weights runs to the longest text; on a machine busy with
        // the other tests that takes a minute or more.
        EXPECT_TRUE(process.waitForFinished(140000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Built from the XDG_DATA_HOME that the child inherits, so both look at the same folder.
    static QString modelsRoot() {
        return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) +
               "/Vesk/models/ggerganov/whisper.cpp";
    }

    // Exactly two million bytes, which the listing must show as "2.0 MB", counting a megabyte as
    // 1,000,000 bytes.
    const std::string bytes_ = std::string(2'000'000, 'w');
    LoopbackHub hub_;
};

TEST_F(DownloadModelCommand, InstallsTheModelShowingProgressAndWhereItIs) {
    const Outcome run = vesk({"--download-model", "ggml-tiny"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString folder = modelsRoot() + "/ggml-tiny";
    EXPECT_TRUE(run.out.contains("ggml-tiny is installed in " + folder)) << run.out.toStdString();
    // Not a terminal: one line per step, ending at 100 %.
    EXPECT_TRUE(run.out.contains("downloading 100%\n")) << run.out.toStdString();
    // A carriage return is how a terminal line is redrawn in place; in a pipe it would run the
    // steps together.
    EXPECT_FALSE(run.out.contains('\r'));
    QFile weights(folder + "/ggml-tiny.bin");
    // QFile gives a missing file the size 0, so this also proves that the file exists.
    EXPECT_EQ(weights.size(), static_cast<qint64>(bytes_.size()));
    EXPECT_TRUE(QFile::exists(folder + "/model.json"));

    const Outcome models = vesk({"--models"});
    EXPECT_EQ(models.status, 0);
    // The default is marked in the list although only ggml-tiny has been installed.
    EXPECT_TRUE(models.out.contains(QRegularExpression("ggml-base +default\n")))
        << models.out.toStdString();
    EXPECT_TRUE(models.out.contains(QRegularExpression("Installed in .*:\n  ggml-tiny +2.0 MB\n")))
        << models.out.toStdString();
}

// Status 2 means the arguments were refused, 1 that a well-formed request failed at the hub.
TEST_F(DownloadModelCommand, ExitStatusTellsABadNameFromAFailedDownload) {
    struct Case {
        QStringList arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"--download-model"}, 2, "no model name given"},
        {{"--download-model", "../../.ssh"}, 2, "is not a model name"},
        {{"--download-model", "ggml-tiny", "ggml-base"}, 2, "give one model name"},
        {{"--download-model", "ggml-nonexistent"}, 1, "HTTP 404"},
    };
    for (const Case& c : cases) {
        const Outcome run = vesk(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    // Joined to the models folder unchecked, the name would climb two levels and end up in
    // Vesk/models/.ssh.
    EXPECT_FALSE(QFile::exists(modelsRoot() + "/../../.ssh"));

    // The download that ended in HTTP 404 must not show up as an installed model either.
    const Outcome models = vesk({"--models"});
    EXPECT_TRUE(models.out.contains("Installed in")) << models.out.toStdString();
    EXPECT_TRUE(models.out.contains(":\n  none\n")) << models.out.toStdString();
}

// The whole way a user takes to Whisper: download a model from the hub, choose it, recognise a
// recording with it. The model is a random-weight one, so its words are noise; what counts is
// that every step runs and reports as it should.
TEST_F(DownloadModelCommand, ADownloadedModelRecognisesARecording) {
    QFile model(QStringLiteral(VESK_WHISPER_FIXTURES) + "/model-f16.bin");
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    const QByteArray weights = model.readAll();
    // Registers the name again, now with the contents of a real model file, because the
    // constructor's run of 'w' could not be loaded for recognition.
    hub_.addFile("ggml-tiny.bin", {weights.toStdString()});
    ASSERT_EQ(vesk({"--download-model", "ggml-tiny"}).status, 0);

    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Vesk";
    QDir().mkpath(config);
    QFile settings(config + "/Vesk.conf");
    // WriteOnly truncates the file, so the two keys written here are its only settings, whatever
    // an earlier test left.
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nwhisperModel=ggml-tiny\nengine=whisper\n");
    // Closing flushes the text to disk before the program starts and reads it.
    settings.close();

    const QString recording = QStringLiteral(VESK_SOURCE_DIR) + "/share/samples/dictation-en.wav";
    const Outcome run = vesk({"--transcribe", recording, "--whisper", "en"});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("whisper model: ggml-tiny\nlanguage: en\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QRegularExpression(R"(\nshipping defaults +\d+\.\d\ds  )")))
        << run.out.toStdString();

    // Write mode runs the same model, then translates or not, and reports either way.
    const Outcome write = vesk({"--transcribe", recording, "--write", "es"});
    ASSERT_EQ(write.status, 0) << write.out.toStdString() << write.err.toStdString();
    EXPECT_TRUE(write.out.contains("mode: write(es)\nengine: whisper\nwhisper model: ggml-tiny\n"))
        << write.out.toStdString();
    // Noise from random weights may or may not get through the write step, so a time and a failure
    // are both accepted; the exit status has to be 0 in either case.
    EXPECT_TRUE(write.out.contains(QRegularExpression(R"(\ntook: \d+\.\d\ds\n|\nFAILED: )")))
        << write.out.toStdString();
}

} // namespace
