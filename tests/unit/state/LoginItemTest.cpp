/*
 * Checks LoginItem, which turns launch at login on and off by writing or removing a desktop entry
 * in an autostart folder. The entry on disk is what enabled goes by, so the tests write entries by
 * hand to play the part of the desktop or of another installation. A change that fails leaves its
 * reason in the status line of the AppState. The fixture points all of this at a temporary folder,
 * away from the user's own autostart entries.
 */
#include "state/LoginItem.h"
#include "state/AppState.h"
#include "state/Prefs.h"

#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

class LoginItemTest : public ::testing::Test {
  protected:
    QString folder() const { return home.path() + "/autostart"; }

    QString read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Makes the parent folder first, since the temporary home starts without an autostart folder.
    // A failed ASSERT leaves this helper but not the test that called it.
    void write(const QString& path, const QByteArray& text) const {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Members are built in this order: prefs needs the store, state needs prefs, the fakes and the
    // clock, and item needs state and the path of home. Moving one above what it uses would hand
    // over an object that does not exist yet.
    QTemporaryDir home;
    MemorySettingsStore store;
    Prefs prefs{store, QStringLiteral("ggml-base")};
    FakePermissionsProbe permissions;
    FakeLanguageAvailability languages;
    ManualClock clock;
    AppState state{prefs, permissions, languages, clock};
    LoginItem item{state, folder(), QStringLiteral("/usr/bin/vesk")};
};

TEST_F(LoginItemTest, TurningOnWritesAnAutostartEntryAndOffRemovesIt) {
    EXPECT_FALSE(item.enabled());
    EXPECT_TRUE(item.set(true));
    EXPECT_TRUE(item.enabled());
    EXPECT_EQ(item.entryPath(), folder() + "/org.vesk.Vesk.desktop");
    const QString entry = read(item.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=/usr/bin/vesk\n"));
    EXPECT_TRUE(entry.contains("\nIcon=org.vesk.Vesk\n"));

    // Already on: nothing is rewritten.
    write(item.entryPath(), "[Desktop Entry]\nType=Application\nExec=/opt/vesk/vesk\n");
    // The entry now names another program path, so a rewrite would show by bringing /usr/bin/vesk
    // back.
    EXPECT_TRUE(item.set(true));
    EXPECT_TRUE(read(item.entryPath()).contains("/opt/vesk/vesk"));

    EXPECT_TRUE(item.set(false));
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_FALSE(item.enabled());
    // Turning off what is already off has no file to remove and still counts as success.
    EXPECT_TRUE(item.set(false));
}

// The desktop's autostart settings switch an entry off in place; such an entry counts as off,
// turning off leaves it alone, and turning on replaces it.
TEST_F(LoginItemTest, EntrySwitchedOffByTheDesktopCountsAsOff) {
    for (const QByteArray& off :
         {QByteArray("[Desktop Entry]\nExec=vesk\nHidden=true\n"),
          QByteArray("[Desktop Entry]\nExec=vesk\nX-GNOME-Autostart-enabled=false\n")}) {
        SCOPED_TRACE(off.constData());
        write(item.entryPath(), off);
        EXPECT_FALSE(item.enabled());
        // The entry already counts as off, so this succeeds without touching a byte of it.
        EXPECT_TRUE(item.set(false));
        EXPECT_EQ(read(item.entryPath()).toUtf8(), off);
        EXPECT_TRUE(item.set(true));
        EXPECT_TRUE(item.enabled());
    }
    // The same keys in another group do not count.
    write(item.entryPath(), "[Desktop Entry]\nExec=vesk\n[Desktop Action x]\nHidden=true\n");
    EXPECT_TRUE(item.enabled());
}

TEST_F(LoginItemTest, RefusedChangeSaysWhyInTheStatusLine) {
    // A file where the folder should be: even root cannot make the folder.
    write(home.path() + "/blocked", "x");
    // Shares the fixture's state, so the reason for the refusal can be read from its status line.
    LoginItem blocked(state, home.path() + "/blocked/autostart", QStringLiteral("/usr/bin/vesk"));
    EXPECT_FALSE(blocked.set(true));
    EXPECT_TRUE(state.status().startsWith("Could not change Launch at login: "))
        << state.status().toStdString();
    EXPECT_TRUE(state.status().contains("blocked/autostart"));
    EXPECT_FALSE(blocked.enabled());
}

TEST_F(LoginItemTest, ExecQuotesTheProgramPathAsDesktopEntriesRequire) {
    struct Case {
        QString program;
        QString exec;
    };
    // A space, a quote or another special character puts the whole path in quotes. In
    // /opt/$HOME/vesk quoting puts a backslash before the dollar sign and the string escape
    // doubles it, which makes two. A backslash in the path becomes two by quoting and four by the
    // escape. A percent sign is doubled and needs no quotes. A line break turns into a backslash
    // and an n, so Exec stays on one line.
    const std::vector<Case> cases = {
        {"/usr/bin/vesk", "/usr/bin/vesk"},
        {"/home/ana/My Apps/vesk", R"("/home/ana/My Apps/vesk")"},
        // Inside quotes " ` $ \ take a backslash, which the string escapes then double.
        {R"(/opt/a"b/vesk)", R"("/opt/a\\"b/vesk")"},
        {"/opt/$HOME/vesk", R"("/opt/\\$HOME/vesk")"},
        {R"(/opt/back\slash/vesk)", R"("/opt/back\\\\slash/vesk")"},
        {"/opt/`x`/vesk", R"("/opt/\\`x\\`/vesk")"},
        {"/opt/it's;rm -rf/vesk", R"("/opt/it's;rm -rf/vesk")"},
        // A percent sign is not a field code.
        {"/opt/100%/vesk", "/opt/100%%/vesk"},
        {"/opt/new\nline/vesk", R"("/opt/new\nline/vesk")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        EXPECT_EQ(LoginItem::execArgument(c.program), c.exec);
        // The line breaks on both sides tie the match to a whole line, so nothing may follow the
        // program path.
        EXPECT_TRUE(
            QString::fromUtf8(LoginItem::entryText(c.program)).contains("\nExec=" + c.exec + "\n"));
    }
}

} // namespace
