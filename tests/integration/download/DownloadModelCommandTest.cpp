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
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    static QString modelsRoot() {
        return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) +
               "/Vesk/models/ggerganov/whisper.cpp";
    }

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
    EXPECT_FALSE(run.out.contains('\r'));
    QFile weights(folder + "/ggml-tiny.bin");
    EXPECT_EQ(weights.size(), static_cast<qint64>(bytes_.size()));
    EXPECT_TRUE(QFile::exists(folder + "/model.json"));

    const Outcome models = vesk({"--models"});
    EXPECT_EQ(models.status, 0);
    EXPECT_TRUE(models.out.contains(QRegularExpression("ggml-base +default\n")))
        << models.out.toStdString();
    EXPECT_TRUE(models.out.contains(QRegularExpression("Installed in .*:\n  ggml-tiny +2.0 MB\n")))
        << models.out.toStdString();
}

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
    EXPECT_FALSE(QFile::exists(modelsRoot() + "/../../.ssh"));

    const Outcome models = vesk({"--models"});
    EXPECT_TRUE(models.out.contains("Installed in")) << models.out.toStdString();
    EXPECT_TRUE(models.out.contains(":\n  none\n")) << models.out.toStdString();
}

} // namespace
