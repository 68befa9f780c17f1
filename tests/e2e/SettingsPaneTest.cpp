// The Settings pane of the real vesk on the test desktop, driven only through the accessibility
// bus as a screen reader user's tools drive it: a control of each section changes Vesk.conf at
// once, "Launch at login" writes and removes the autostart entry, what cannot be used says so,
// choosing another Whisper model while one is loaded unloads it, and an update found by "Check now"
// is offered in a window whose answers are read and pressed there too. Needs scripts/test-session;
// fails without it.
#include "VeskDesktop.h"
#include "fakes/ReleaseServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

namespace e2e {
namespace {

class SettingsPaneTest : public VeskTest {
  protected:
    // Runs one step of atspi_control.py on vesk's control; its answer, or why it failed.
    std::string control(const QString& role, const QString& name, const QString& item = {}) {
        QStringList arguments = {VESK_E2E_DIR "/atspi_control.py",
                                 QString::number(vesk.process().processId()), role, name};
        if (!item.isEmpty())
            arguments << item;
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start("/usr/bin/python3", arguments);
        if (!driver.waitForFinished(30000))
            return "the driver did not finish";
        return QString::fromUtf8(driver.readAllStandardOutput()).trimmed().toStdString();
    }

    // Starting vesk again brings the running one's Hub forward, on the section last shown.
    static void openHub() {
        QProcess second;
        second.start(VESK_BINARY, {});
        ASSERT_TRUE(second.waitForFinished(15000));
    }

    static QString configFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
    static QString setting(const QString& key) {
        return QSettings(configFolder() + "/Vesk/Vesk.conf", QSettings::IniFormat)
            .value(key)
            .toString();
    }
    static bool addSettings(const QByteArray& lines) {
        QFile file(configFolder() + "/Vesk/Vesk.conf");
        return file.open(QIODevice::Append) && file.write(lines) == lines.size();
    }
    // The random-weight test model, installed as a download leaves a model.
    static bool installWhisperModel(const QString& name) {
        const QString folder =
            qEnvironmentVariable("XDG_DATA_HOME") + "/Vesk/models/ggerganov/whisper.cpp/" + name;
        return QDir().mkpath(folder) &&
               QFile::copy(VESK_WHISPER_FIXTURES "/model-f16.bin", folder + "/" + name + ".bin") &&
               QFile(folder + "/model.json").open(QIODevice::WriteOnly);
    }
};

TEST_F(SettingsPaneTest, EveryControlWritesItsSettingThroughTheAccessibilityBus) {
    ASSERT_TRUE(installWhisperModel("ggml-tiny"));
    ASSERT_TRUE(addSettings("engine=whisper\nwhisperModel=ggml-tiny\nhubSection=settings\n"));
    startVesk();

    // A dictation loads the chosen Whisper model, which then stays loaded for minutes. With
    // random weights every window and every fallback temperature runs to the longest text.
    holdAndSpeak();
    ASSERT_FALSE(dictationLine(1, 120).isEmpty()) << vesk.output().toStdString();

    openHub();
    std::string answer;
    ASSERT_TRUE(eventually(
        [&] { return (answer = control("state", "Hold to talk")).rfind("no ", 0) != 0; }, 20))
        << answer;

    const struct {
        const char* role;
        const char* name;
        const char* item;
        const char* answer;
        const char* key;
        const char* value;
    } steps[] = {
        {"combo box", "Hands-free toggle", "Right Shift", "chosen Right Shift", "handsFreeKey",
         "rightShift"},
        {"combo box", "Speech language", "System language", "chosen System language", "localeID",
         "system"},
        {"check box", "Remove filler words (um, este, o sea…)", "", "unchecked", "removeFillers",
         "false"},
        {"check box", "Allow clipboard fallback", "", "checked", "allowClipboardFallback", "true"},
        {"check box", "Play a tick when recording starts and stops", "", "unchecked",
         "soundsEnabled", "false"},
        {"combo box", "Model", "ggml-base — 142 MB download", "chosen ggml-base — 142 MB download",
         "whisperModel", "ggml-base"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(control(step.role, QString::fromUtf8(step.name), QString::fromUtf8(step.item)),
                  step.answer);
        EXPECT_TRUE(eventually([&] { return setting(step.key) == step.value; }))
            << step.key << " = " << setting(step.key).toStdString();
    }
    // The model that was loaded is gone; the next Whisper dictation loads the chosen one.
    EXPECT_FALSE(
        vesk.waitFor(QRegularExpression("Whisper model is now ggml-base: the loaded model was "
                                        "unloaded\\."),
                     10)
            .isEmpty())
        << vesk.output().toStdString();

    const QString entry = configFolder() + "/autostart/org.vesk.Vesk.desktop";
    EXPECT_EQ(control("check box", "Launch at login"), "checked");
    EXPECT_TRUE(eventually([&] { return QFile::exists(entry); }));
    EXPECT_EQ(setting("launchAtLogin"), "true");
    EXPECT_EQ(control("check box", "Launch at login"), "unchecked");
    EXPECT_TRUE(eventually([&] { return !QFile::exists(entry); }));

    // What cannot be used says so and changes nothing.
    EXPECT_EQ(control("check box", "Context awareness"), "insensitive");
    EXPECT_EQ(control("check box", "Check for updates automatically"), "unchecked");
    answer = control("state", "Install them in the background");
    EXPECT_EQ(answer.find("sensitive"), std::string::npos) << answer;

    // The sidebar's rows switch the section through their own action, as a click does.
    EXPECT_EQ(control("radio button", "Dictionary"), "checked");
    EXPECT_TRUE(eventually([&] { return setting("hubSection") == "dictionary"; }));
    answer = control("state", "You say…");
    EXPECT_NE(answer.find("showing"), std::string::npos) << answer;
    EXPECT_EQ(control("radio button", "Dictionary"), "checked"); // toggling it again keeps it
    answer = control("state", "Settings");
    EXPECT_EQ(answer.find("checked"), std::string::npos) << answer;
}

// Sets an environment variable for vesk while the test runs.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

  private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

TEST_F(SettingsPaneTest, AnUpdateFoundByCheckNowIsOfferedAndPutOffThroughTheAccessibilityBus) {
    vesk::ReleaseServer server;
    server.publish({{.version = "9.2.0"}});
    const ScopedVariable feed("VESK_UPDATE_FEED", QByteArray::fromStdString(server.feedUrl()));
    const ScopedVariable key("VESK_UPDATE_PUBLIC_KEY",
                             QByteArray::fromStdString(vesk::ReleaseServer::publicKey()));
    ASSERT_TRUE(addSettings("hubSection=settings\ncheckUpdatesAutomatically=false\n"));
    startVesk();
    openHub();
    std::string answer;
    ASSERT_TRUE(eventually(
        [&] { return (answer = control("state", "Check now")).rfind("no ", 0) != 0; }, 20))
        << answer;

    EXPECT_EQ(control("push button", "Check now"), "pressed");
    // The offer comes in a window of its own, its answers named as they read.
    ASSERT_TRUE(eventually(
        [&] { return (answer = control("state", "Install")).find("showing") != std::string::npos; },
        20))
        << answer << "\n"
        << vesk.output().toStdString();
    EXPECT_EQ(control("push button", "Later"), "pressed");
    EXPECT_TRUE(eventually([&] { return control("state", "Install").rfind("no ", 0) == 0; }));
    // Put off, nothing was downloaded.
    EXPECT_TRUE(QDir(qEnvironmentVariable("XDG_CACHE_HOME") + "/Vesk/updates")
                    .entryList(QDir::Files)
                    .isEmpty());
}

} // namespace
} // namespace e2e
