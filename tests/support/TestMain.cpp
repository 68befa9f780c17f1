// Test main shared by every test program. It never lets a test touch the real user's data:
// every XDG folder points into a fresh temporary folder before anything reads it. Inside the
// test desktop (scripts/test-session) a skipped test fails: there, everything a test may skip
// for is meant to be present.
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#ifdef VESK_TEST_GUI
#include <QGuiApplication>
#endif
#ifdef VESK_TEST_WIDGETS
#include <QApplication>
#endif
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_root;

void isolateUserFolders() {
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vesk-test-XXXXXX");
    const QString base = g_root->path();
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = base + "/" + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        ::setenv(name, QFile::encodeName(dir).constData(), 1);
    }
    ::setenv("HOME", QFile::encodeName(base).constData(), 1);
}
// Turns a skip into a failure of the same test. It acts at the end of the test, before the
// result is printed, so the test reads as failed everywhere: in the output, in the program's
// exit code, and for ctest (which would otherwise count a printed skip as "not run").
class SkipIsFailure final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (test.result()->Skipped())
            ADD_FAILURE() << "skipped inside the test desktop (VESK_TEST_DESKTOP), where "
                             "everything it needs is meant to be present";
    }
};
} // namespace

namespace testenv {
QString root() {
    return g_root ? g_root->path() : QString();
}
bool hasDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}
bool hasAudioServer() {
    return std::getenv("PULSE_SERVER") != nullptr;
}
bool inTestDesktop() {
    return std::getenv("VESK_TEST_DESKTOP") != nullptr;
}
} // namespace testenv

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("VESK_TEST_DESKTOP"))
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipIsFailure);
    isolateUserFolders();
#ifdef VESK_TEST_GUI
    // The clipboard needs the GUI application; without a display the tests that need one fail
    // or skip on their own.
    std::unique_ptr<QCoreApplication> application;
    if (testenv::hasDisplay()) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
#elif defined(VESK_TEST_WIDGETS)
    // Widget tests draw offscreen unless the test desktop's display is wanted explicitly
    // (QT_QPA_PLATFORM=xcb), so they run the same with or without an X server.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName("Vesk");
    QCoreApplication::setApplicationName("Vesk");
    return RUN_ALL_TESTS();
}
