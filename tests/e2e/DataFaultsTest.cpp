// The real vesk on the test desktop while things fail around a dictation: a nearly full disk,
// a window that closes before its text is ready, SIGTERM while recognising, a storm of keys.
// Each must lose nothing, say what happened, and leave the next dictation working. Needs
// scripts/test-session, and root for the small disk; fails without them.
#include "VeskDesktop.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStorageInfo>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <random>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

constexpr int kRightCtrl = 105;

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString dataFile(const QString& name) {
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Vesk/" + name;
}

QString settingsFile() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk/Vesk.conf";
}

// A history file as an earlier session left it, oldest last.
QByteArray earlierHistory(const QStringList& texts) {
    QJsonArray items;
    double date = 790000000;
    for (const QString& text : texts) {
        items.append(
            QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                        {"date", date--},
                        {"text", text},
                        {"mode", "transcribe"}});
    }
    return QJsonDocument(items).toJson();
}

bool alive(Child& child) {
    return child.process().state() == QProcess::Running;
}

using DataFaultsTest = VeskTest;

// Vesk's settings and data folders on a small disk of their own (tmpfs), which the test fills.
class NearlyFullDiskTest : public VeskTest {
  protected:
    void SetUp() override {
        disk_ = testenv::root() + "/small-disk";
        ASSERT_TRUE(QDir().mkpath(disk_));
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(disk_).constData(), "tmpfs", 0,
                          "size=512k,mode=0700"),
                  0)
            << "mounting a small disk needs root: " << std::strerror(errno);
        mounted_ = true;
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            saved_.append({name, qgetenv(name)});
            const QString folder = disk_ + "/" + QString::fromLatin1(name).toLower();
            ASSERT_TRUE(QDir().mkpath(folder));
            qputenv(name, QFile::encodeName(folder));
        }
        VeskTest::SetUp();
    }

    void TearDown() override {
        VeskTest::TearDown();
        for (const auto& [name, value] : saved_)
            qputenv(name, value);
        // Vesk may still run (it ends with the fixture): let the disk go once nothing uses it.
        if (mounted_)
            ::umount2(QFile::encodeName(disk_).constData(), MNT_DETACH);
    }

    // Fills the disk but for `room` bytes.
    void fillLeaving(qint64 room) {
        QFile filler(disk_ + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const qint64 free = QStorageInfo(disk_).bytesAvailable();
        ASSERT_GT(free, room);
        ASSERT_EQ(filler.write(QByteArray(free - room, 'x')), free - room);
        ASSERT_EQ(QStorageInfo(disk_).bytesAvailable(), room);
    }

    void makeRoom() { ASSERT_TRUE(QFile::remove(disk_ + "/filler")); }

  private:
    QString disk_;
    bool mounted_ = false;
    QList<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(NearlyFullDiskTest, TheDictationIsWrittenAndNoFileIsHarmedThenAllIsSavedWithRoom) {
    // What earlier sessions left: settings that Vesk corrects as it starts (they say it starts
    // at login, but there is no autostart entry), forty transcripts, a dictionary.
    writeFile(settingsFile(), "[General]\nonboardingComplete=true\nlocaleID=en-US\n"
                              "launchAtLogin=true\n");
    QStringList earlier;
    for (int i = 40; i >= 1; --i)
        earlier << QStringLiteral("Transcript number %1 of an earlier session.").arg(i);
    writeFile(dataFile("history.json"), earlierHistory(earlier));
    writeFile(dataFile("dictionary.json"), R"([{"id": "0A1B2C3D-0000-4000-8000-000000000001",
        "spoken": "finance team", "written": "Finance Team", "starred": false,
        "isSnippet": false}])");
    // The audio client's key, so that only Vesk's own files ask the disk for room.
    writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/pulse/cookie", QByteArray(256, 'k'));
    const QByteArray settingsBefore = readFile(settingsFile());
    const QByteArray historyBefore = readFile(dataFile("history.json"));
    const QByteArray dictionaryBefore = readFile(dataFile("dictionary.json"));
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    // One page left: room for a small file, not for the history.
    fillLeaving(4096);
    startVesk();
    EXPECT_EQ(readFile(settingsFile()), settingsBefore);
    EXPECT_TRUE(vesk.output().contains("Could not save the settings"))
        << vesk.output().toStdString();

    holdAndSpeak();
    const QString first = dictationLine();
    EXPECT_TRUE(first.contains(QRegularExpression("status: \\d+ characters inserted\\.")))
        << first.toStdString();
    EXPECT_TRUE(entry.text().contains("Finance Team")) << entry.text().toStdString();
    EXPECT_EQ(readFile(dataFile("history.json")), historyBefore);
    EXPECT_EQ(readFile(dataFile("dictionary.json")), dictionaryBefore);
    EXPECT_TRUE(vesk.output().contains("Could not save the history"))
        << vesk.output().toStdString();
    EXPECT_TRUE(eventually([] { return recordings().isEmpty(); }));

    // With room again, the next dictation saves the history with the one before it; the
    // settings are saved when Vesk stops.
    makeRoom();
    const QString written = entry.text();
    holdAndSpeak();
    const QString second = dictationLine(2);
    EXPECT_TRUE(second.contains(QRegularExpression("status: \\d+ characters inserted\\.")))
        << second.toStdString();
    const QStringList kept = history();
    ASSERT_EQ(kept.size(), 42);
    EXPECT_EQ(kept.mid(2), earlier);
    // A dictation after a sentence is set apart from it by a space.
    EXPECT_EQ(entry.text(), written + ' ' + kept[0]);
    EXPECT_EQ(kept[1], written);
    EXPECT_TRUE(vesk.output().contains("Saved the history again"));

    ::kill(static_cast<pid_t>(vesk.process().processId()), SIGTERM);
    ASSERT_TRUE(vesk.process().waitForFinished(10000));
    EXPECT_EQ(vesk.process().exitCode(), 0) << vesk.output().toStdString();
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(settings.value("launchAtLogin").toString(), "false");
    EXPECT_EQ(settings.value("onboardingComplete").toString(), "true");
    EXPECT_EQ(settings.value("localeID").toString(), "en-US");
}

TEST_F(DataFaultsTest, WindowClosedBeforeItsTextIsReadyGetsNothingAndTheHistoryKeepsIt) {
    auto closing = std::make_unique<EntryWindow>(folder.path(), "closing");
    const Window closed = closing->xid();
    keyboard.focus(closed);
    ASSERT_TRUE(eventually([&] { return keyboard.focused() == closed; }));
    startVesk();
    holdAndSpeak();
    // The window goes while Vesk records its tail and recognises.
    closing.reset();
    ASSERT_TRUE(eventually([&] { return keyboard.focused() != closed; }));
    ASSERT_FALSE(vesk.output().contains("dictation (")) << "the text was ready before the window "
                                                           "closed: nothing was tested";

    const QString line = dictationLine();
    ASSERT_FALSE(line.isEmpty()) << vesk.output().toStdString();
    EXPECT_TRUE(
        line.contains(QRegularExpression("status: Vesk did not write: the window "
                                         "(changed|closed)\\. The text is in the history\\.")))
        << line.toStdString();
    ASSERT_EQ(history().size(), 1);
    EXPECT_TRUE(history().front().contains("report", Qt::CaseInsensitive));
    ASSERT_TRUE(alive(vesk));

    EntryWindow next(folder.path(), "next");
    keyboard.focus(next.xid());
    holdAndSpeak();
    const QString nextLine = dictationLine(2);
    EXPECT_TRUE(nextLine.contains(QRegularExpression("status: \\d+ characters inserted\\.")))
        << nextLine.toStdString();
    ASSERT_EQ(history().size(), 2);
    EXPECT_EQ(next.text(), history().front());
}

// Waits until Vesk closes a recording it wrote: the tail has ended and the recording has gone
// to recognition.
class RecordingClosed {
  public:
    RecordingClosed() : fd_(::inotify_init1(IN_CLOEXEC)) {
        const QByteArray folder =
            QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vesk");
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, folder.constData(), IN_CLOSE_WRITE) >= 0;
    }
    ~RecordingClosed() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool watching() const { return watching_; }
    bool wait(int seconds) {
        QElapsedTimer timer;
        timer.start();
        alignas(inotify_event) char buffer[4096];
        while (timer.elapsed() < seconds * 1000) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = QString::fromLocal8Bit(event->len ? event->name : "");
                if (name.startsWith("vesk-") && name.endsWith(".wav"))
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

  private:
    int fd_;
    bool watching_ = false;
};

TEST_F(DataFaultsTest, SigtermWhileRecognisingExitsCleanlyAndTheHistoryKeepsWhatItHad) {
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();
    holdAndSpeak();
    ASSERT_FALSE(dictationLine().isEmpty()) << vesk.output().toStdString();
    const QStringList before = history();
    ASSERT_EQ(before.size(), 1);

    RecordingClosed tailEnded;
    ASSERT_TRUE(tailEnded.watching());
    holdAndSpeak();
    ASSERT_TRUE(tailEnded.wait(10));
    ::kill(static_cast<pid_t>(vesk.process().processId()), SIGTERM);
    ASSERT_TRUE(vesk.process().waitForFinished(15000)) << vesk.output().toStdString();
    EXPECT_EQ(vesk.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesk.process().exitCode(), 0) << vesk.output().toStdString();
    EXPECT_TRUE(vesk.output().contains("Stopped:")) << vesk.output().toStdString();
    EXPECT_EQ(vesk.output().count("dictation ("), 1)
        << "the text was written before the signal: "
           "the stop during recognition was not tested";
    EXPECT_TRUE(recordings().isEmpty());
    QJsonParseError error;
    const QJsonDocument file = QJsonDocument::fromJson(readFile(dataFile("history.json")), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_TRUE(file.isArray());
    EXPECT_EQ(history(), before);

    // The next start dictates as before, after what was kept.
    Child restarted;
    ASSERT_TRUE(restarted.start(QStringLiteral(VESK_BINARY), {}));
    ASSERT_FALSE(restarted.waitFor(QRegularExpression("Armed: hold Right Alt"), 30).isEmpty())
        << restarted.output().toStdString();
    holdAndSpeak();
    ASSERT_FALSE(
        restarted.waitFor(QRegularExpression("dictation \\(transcribe\\): [^\\n]*inserted"), 30)
            .isEmpty())
        << restarted.output().toStdString();
    ASSERT_EQ(history().size(), 2);
    EXPECT_EQ(history().mid(1), before);
}

// Speech into the microphone, second by second, until stopped.
class Voice {
  public:
    explicit Voice(const std::vector<std::int16_t>& samples)
        : thread_([this, &samples] {
              for (std::size_t at = 0; talking_; at = (at + 16000) % samples.size())
                  speak(samples, at, at + 16000);
          }) {}
    ~Voice() { stop(); }
    void stop() {
        talking_ = false;
        if (thread_.joinable())
            thread_.join();
    }

  private:
    std::atomic<bool> talking_{true};
    std::thread thread_;
};

TEST_F(DataFaultsTest, AMinuteOfRandomKeysClosesTheMicrophoneAndWritesOnlyFinishedDictations) {
    const unsigned seed = qEnvironmentVariableIsSet("VESK_STORM_SEED")
                              ? qEnvironmentVariableIntValue("VESK_STORM_SEED")
                              : std::random_device{}();
    const int seconds = qEnvironmentVariableIsSet("VESK_STORM_SECONDS")
                            ? qEnvironmentVariableIntValue("VESK_STORM_SECONDS")
                            : 60;
    std::cout << "storm seed " << seed << " (VESK_STORM_SEED=" << seed << " repeats it)"
              << std::endl;
    RecordProperty("seed", std::to_string(seed));
    {
        QFile settings(settingsFile());
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write("handsFreeKey=rightControl\n");
    }
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();

    std::mt19937 random(seed);
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    int holds = 0, handsFree = 0, escapes = 0, shortPresses = 0;
    {
        Voice voice(samples);
        QElapsedTimer storm;
        storm.start();
        while (storm.elapsed() < seconds * 1000) {
            switch (between(0, 5)) {
            case 0: // a hold long enough to dictate
                keyboard.key(kRightAlt, true);
                pause(between(450, 2500));
                keyboard.key(kRightAlt, false);
                ++holds;
                break;
            case 1: // a tap, or a hold too short to count
                keyboard.key(kRightAlt, true);
                pause(between(20, 360));
                keyboard.key(kRightAlt, false);
                ++shortPresses;
                break;
            case 2: // Esc during a hold
                keyboard.key(kRightAlt, true);
                pause(between(100, 1500));
                keyboard.key(kEscape, true);
                keyboard.key(kEscape, false);
                pause(between(0, 300));
                keyboard.key(kRightAlt, false);
                ++escapes;
                break;
            case 3: // the hands-free key, alone or while the hold key is down
                if (between(0, 2) == 0) {
                    keyboard.key(kRightAlt, true);
                    pause(between(0, 800));
                }
                keyboard.key(kRightCtrl, true);
                pause(between(20, 200));
                keyboard.key(kRightCtrl, false);
                keyboard.key(kRightAlt, false);
                ++handsFree;
                break;
            case 4: // Esc alone
                keyboard.key(kEscape, true);
                keyboard.key(kEscape, false);
                ++escapes;
                break;
            default:
                break;
            }
            pause(between(0, 300));
        }
        // The user lets go of everything and throws away a hands-free dictation still recording.
        keyboard.key(kRightAlt, false);
        keyboard.key(kRightCtrl, false);
        keyboard.key(kEscape, true);
        keyboard.key(kEscape, false);
        voice.stop();
    }
    std::cout << "holds " << holds << ", short presses " << shortPresses << ", hands-free "
              << handsFree << ", Esc " << escapes << std::endl;
    ASSERT_TRUE(alive(vesk)) << vesk.output().toStdString();
    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(eventually([] { return !recordingOpen(); }, 3))
        << "the microphone is still open after the storm";
    std::cout << "microphone closed " << closing.elapsed() << " ms after the last key" << std::endl;

    // The next dictation works: once Vesk has finished what the storm left it, a hold records.
    const QRegularExpression anyDictation("dictation \\([^)]*\\): [^\\n]*");
    QElapsedTimer waiting;
    waiting.start();
    bool accepted = false;
    while (!accepted && waiting.elapsed() < 120000) {
        keyboard.key(kRightAlt, true);
        accepted = waitForRecording(3);
        if (!accepted) {
            keyboard.key(kRightAlt, false);
            pause(300);
        }
    }
    ASSERT_TRUE(accepted) << vesk.output().toStdString();
    // Vesk logged every earlier dictation before it took this hold.
    vesk.drainedOutput();
    const auto earlier = vesk.waitForMatches(anyDictation, 0, 0).size();
    ASSERT_TRUE(speak(samples));
    keyboard.key(kRightAlt, false);
    const QStringList lines = vesk.waitForMatches(anyDictation, earlier + 1, 30);
    ASSERT_EQ(lines.size(), earlier + 1) << vesk.output().toStdString();
    EXPECT_TRUE(lines.last().contains("inserted")) << lines.last().toStdString();

    // A text for every dictation that got as far as writing, and for no other.
    int writing = 0;
    for (const QString& line : lines)
        writing += line.contains("> inserting >") ? 1 : 0;
    const QStringList kept = history();
    std::cout << lines.size() << " dictations, " << writing << " written" << std::endl;
    EXPECT_EQ(kept.size(), writing) << vesk.output().toStdString();
    EXPECT_LE(kept.size(), holds + handsFree + 1);
    QStringList oldestFirst(kept.rbegin(), kept.rend());
    // Each dictation after the first is set apart from the sentence before it by a space.
    EXPECT_EQ(entry.text(), oldestFirst.join(' '));
    EXPECT_TRUE(eventually([] { return recordings().isEmpty(); }));
    EXPECT_TRUE(alive(vesk));
}

} // namespace
} // namespace e2e
