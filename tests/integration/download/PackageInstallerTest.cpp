// The installer hands a package to pkexec apt-get when no software centre handles .deb files:
// a fake pkexec first on PATH records what it was asked, and answers as the real one would.
#include "linux/DebPackageInstaller.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders and replaces what the file held, which lets one test install a second
// fake pkexec with another status.
void writeFile(const QString& path, const QByteArray& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// Puts a folder of fake programs in front of PATH for the length of one test and restores PATH in
// the destructor. The scripts leave their traces as files there, so the constructor deletes the
// folder to keep an earlier test's traces from counting.
class PackageInstallerTest : public ::testing::Test {
  protected:
    PackageInstallerTest() {
        folder_ = testenv::root() + "/installer";
        QDir(folder_).removeRecursively();
        // An archive viewer claims .deb files: it is no installer, so it is passed over.
        const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        writeFile(data + "/applications/archive-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Archives\nExec=" +
                      (folder_ + "/bin/viewer %f").toUtf8() +
                      "\nMimeType=application/vnd.debian.binary-package;\n"
                      "Categories=Utility;Archiving;\n");
        writeFile(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/mimeapps.list",
                  "[Default Applications]\n"
                  "application/vnd.debian.binary-package=archive-viewer.desktop\n");
        path_ = qgetenv("PATH");
        // The old PATH stays behind the fake folder, so the scripts still find commands such as
        // touch.
        qputenv("PATH", (folder_ + "/bin:").toUtf8() + path_);
    }
    ~PackageInstallerTest() override { qputenv("PATH", path_); }

    // Installs with a pkexec that exits with `status`.
    std::optional<QString> install(int status) {
        writeFile(folder_ + "/bin/pkexec",
                  "#!/bin/sh\necho \"$@\" > " + (folder_ + "/asked").toUtf8() + "\nexit " +
                      QByteArray::number(status) + "\n",
                  true);
        // If the viewer were started it would leave the file "viewed", which a test checks for.
        writeFile(folder_ + "/bin/viewer",
                  "#!/bin/sh\ntouch " + (folder_ + "/viewed").toUtf8() + "\n", true);
        vesk::DebPackageInstaller installer;
        // The outer optional tells whether the callback has run, the inner one why the install
        // failed; an inner nullopt means success.
        std::optional<std::optional<QString>> outcome;
        QEventLoop loop;
        // Ends the loop after 20 seconds if the callback never comes, so the test fails instead of
        // hanging.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // The detour through ".." is deliberate: pkexec must be given the path without it.
        installer.install(folder_ + "/../installer/vesk_9.0.0.deb",
                          [&](std::optional<QString> why) {
                              outcome = why;
                              loop.quit();
                          });
        // The callback may already have run inside install(). Its quit() would then have come
        // before exec() and had no effect, leaving the loop to wait for the timer.
        if (!outcome)
            loop.exec();
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(QString("no answer"));
    }

    // Empty when the fake pkexec was never run; trimming removes the newline that echo adds.
    QString asked() const {
        QFile file(folder_ + "/asked");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

    QString folder_;
    QByteArray path_;
};

TEST_F(PackageInstallerTest, AptGetGetsTheAbsolutePathThroughPkexec) {
    EXPECT_EQ(install(0), std::nullopt);
    EXPECT_EQ(asked(), "apt-get install -y " + QDir(folder_).absoluteFilePath("vesk_9.0.0.deb"));
    EXPECT_FALSE(QFile::exists(folder_ + "/viewed"));
}

TEST_F(PackageInstallerTest, RefusalsSayWhy) {
    // pkexec exits with 126 when the user dismisses the authentication dialog, while 100 is
    // apt-get's own error status passed through. An unexpected success becomes an empty string
    // here and fails the comparison.
    EXPECT_EQ(install(126).value_or(""), "the administrator's consent was not given");
    const QString failed = install(100).value_or("");
    EXPECT_TRUE(failed.startsWith("apt-get could not install")) << failed.toStdString();
}

} // namespace
