// Test main shared by every test program. It never lets a test touch the real user's data:
// every XDG folder points into a fresh temporary folder before anything reads it.
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#ifdef VESK_TEST_GUI
#include <QGuiApplication>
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
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName("Vesk");
    QCoreApplication::setApplicationName("Vesk");
    return RUN_ALL_TESTS();
}
