/*
 * Checks where recordings are kept and who may enter that folder: a vesk folder in the runtime
 * folder, or one named after the user id in the temporary folder when the former cannot be used.
 * The tests steer the choice through XDG_RUNTIME_DIR and TMPDIR, both pointed inside the test
 * root.
 */
#include "audio/RecordingFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vesk;

namespace {

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnv {
  public:
    // Keeps the name's pointer without copying the text, so pass a string literal or something
    // that outlives this object.
    ScopedEnv(const char* name, const QString& value) : name_(name), old_(qgetenv(name)) {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv() { qputenv(name_, old_); }

  private:
    const char* name_;
    QByteArray old_;
};

// Uses lstat so that a symbolic link is not followed. A missing path gives 0, which cannot pass
// for 0700.
int modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

TEST(RecordingFolderTest, IsAPrivateFolderInTheRuntimeFolderOrElseInTemp) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString inRuntime = runtime + "/vesk";
    QDir().mkpath(inRuntime);
    ::chmod(QFile::encodeName(inRuntime).constData(), 0755); // made too open by someone
    // An existing folder is accepted, but its mode is tightened from 0755 to 0700.
    EXPECT_EQ(RecordingFolder::ensure(), inRuntime);
    EXPECT_EQ(modeOf(inRuntime), 0700);

    const QString temp = QDir(testenv::root()).filePath("tmp");
    QDir().mkpath(temp);
    ScopedEnv tmpdir("TMPDIR", temp);
    QFile notAFolder(temp + "/not-a-dir");
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    const QString fallback = temp + "/vesk-" + QString::number(::geteuid());
    // Empty, nonexistent, and a plain file instead of a folder: each leads to the same fallback.
    for (const QString& unusable :
         {QString(), QDir(testenv::root()).filePath("missing"), temp + "/not-a-dir"}) {
        ScopedEnv env("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(RecordingFolder::ensure(), fallback) << unusable.toStdString();
        EXPECT_EQ(modeOf(fallback), 0700);
    }
}

TEST(RecordingFolderTest, RefusesAFolderThatIsASymbolicLink) {
    const QString temp = QDir(testenv::root()).filePath("tmp-link");
    const QString elsewhere = QDir(testenv::root()).filePath("elsewhere");
    QDir().mkpath(temp);
    QDir().mkpath(elsewhere);
    ScopedEnv tmpdir("TMPDIR", temp);
    ScopedEnv runtime("XDG_RUNTIME_DIR", QDir(testenv::root()).filePath("missing"));
    // The link sits exactly at the fallback path and leads to a usable folder, so only a check of
    // the path itself can refuse it. Refusal is an empty string.
    ASSERT_TRUE(QFile::link(elsewhere, temp + "/vesk-" + QString::number(::geteuid())));
    EXPECT_EQ(RecordingFolder::ensure(), QString());
}

} // namespace
