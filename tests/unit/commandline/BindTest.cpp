/*
 * Checks the key bindings that DesktopBinding writes for each desktop, the form SwayLiveBindings
 * gives them for a running sway, and how BindSetup puts them into the user's settings and takes
 * them out. The BindSnippet tests compare text and names only. The BindFilesTest ones work on
 * files in a temporary home, and pass functions in place of gsettings or a running sway where the
 * answer matters. There apply and remove are run in turn on the same places, so that a repeated
 * call can be seen to change nothing.
 */
#include "app/BindSetup.h"
#include "app/DesktopBinding.h"
#include "linux/SwayLiveBindings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace vesk;
using DesktopBinding::Desktop;

namespace {

// The default command needs no quoting, so a row that passes no other command can expect a bare
// "vesk" in its text.
DesktopBinding::Keys keys(HotKeyChoice hold, HotKeyChoice handsFree,
                          QString command = QStringLiteral("vesk")) {
    return {hold, handsFree, std::move(command)};
}

// Each row asks for one snippet and checks parts of it, so wording outside those parts may change
// freely. The rows also fix sway's codes: 108 for rightOption, 105 for rightControl, 62 for
// rightShift, 133 for leftCommand and 9 for Esc.
TEST(BindSnippet, BindsPressAndReleaseOrTogglesWithTheKeysOfTheSettings) {
    struct Row {
        const char* name;
        Desktop desktop;
        DesktopBinding::Keys keys;
        // Plain substrings, where a line end in the part ties it to the start or end of a line.
        // For example "\nbindcode 9 " in hasNot finds only an unindented binding, so the indented
        // one inside the mode block does not fail the row.
        QStringList has;
        QStringList hasNot;
    };
    // The home folder is a prefix of the other two, which lets the KDE row expect paths shortened
    // to "~/.local/share" and "~/.config".
    const DesktopBinding::Places places{"/home/u", "/home/u/.config", "/home/u/.local/share"};
    const Row rows[] = {
        {"sway binds Right Alt by its code, the hands-free key to --toggle",
         Desktop::sway,
         keys(HotKeyChoice::rightOption, HotKeyChoice::rightControl),
         {"bindcode --no-repeat 108 mode vesk; exec vesk --begin\n",
          "bindcode --release 108 mode default; exec vesk --end\n",
          "bindcode --no-repeat 105 exec vesk --toggle\n"},
         {}},
        {"sway binds Esc only in the mode of a held key, which its release and Esc leave",
         Desktop::sway,
         keys(HotKeyChoice::rightOption, HotKeyChoice::none),
         {"\nmode vesk {\n", "    bindcode --no-repeat 108 mode vesk; exec vesk --begin\n"
                             "    bindcode --release 108 mode default; exec vesk --end\n"
                             "    bindcode 9 mode default; exec vesk --cancel\n"
                             "    bindcode 108+9 mode default; exec vesk --cancel\n"
                             "    bindcode Mod1+9 mode default; exec vesk --cancel\n"
                             "    bindcode Mod5+9 mode default; exec vesk --cancel\n}\n"},
         {"\nbindcode 9 ", "--toggle"}},
        {"sway without a hold key binds only hands-free",
         Desktop::sway,
         keys(HotKeyChoice::none, HotKeyChoice::rightShift),
         {"No hold key", "bindcode --no-repeat 62 exec vesk --toggle\n"},
         {"--begin", "--end"}},
        {"sway quotes a command with a space",
         Desktop::sway,
         keys(HotKeyChoice::leftCommand, HotKeyChoice::none, "/opt/my build/vesk"),
         {"bindcode --no-repeat 133 mode vesk; exec '/opt/my build/vesk' --begin\n"},
         {"--toggle"}},
        {"Hyprland names the key's own modifier on release",
         Desktop::hyprland,
         keys(HotKeyChoice::rightOption, HotKeyChoice::none),
         {"bind = , Alt_R, exec, vesk --begin\n", "bind = , Alt_R, submap, vesk\n",
          "bindr = ALT, Alt_R, exec, vesk --end\nsubmap = vesk\n"},
         {"--toggle"}},
        {"Hyprland binds Esc only in the submap of a held key, with the key's modifier",
         Desktop::hyprland,
         keys(HotKeyChoice::rightOption, HotKeyChoice::none),
         {"submap = vesk\nbindr = ALT, Alt_R, exec, vesk --end\nbindr = ALT, Alt_R, submap, "
          "reset\nbind = ALT, Escape, exec, vesk --cancel\nbind = ALT, Escape, submap, "
          "reset\nsubmap = reset\n"},
         {"bind = , Escape"}},
        {"Hyprland binds Fn by its code",
         Desktop::hyprland,
         keys(HotKeyChoice::fn, HotKeyChoice::rightControl),
         {"bind = , code:472, exec, vesk --begin\n", "bindr = , code:472, exec, vesk --end\n",
          "bind = , Control_R, exec, vesk --toggle\n"},
         {}},
        {"the same key for both roles is the hold key",
         Desktop::sway,
         keys(HotKeyChoice::rightOption, HotKeyChoice::rightOption),
         {"--begin"},
         {"--toggle"}},
        {"GNOME gets hands-free on Pause and says why",
         Desktop::gnome,
         keys(HotKeyChoice::rightOption, HotKeyChoice::none),
         {"command 'vesk --toggle'\n", "binding 'Pause'\n", "only when its key goes down"},
         {"--begin", "--end"}},
        {"KDE gets a launcher and its global shortcut",
         Desktop::kde,
         keys(HotKeyChoice::rightOption, HotKeyChoice::none),
         {"# ~/.local/share/applications/vesk-toggle.desktop\n", "Exec=vesk --toggle\n",
          "# ~/.config/kglobalshortcutsrc\n[services][vesk-toggle.desktop]\n_launch=Pause\n"},
         {"--begin"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = DesktopBinding::snippet(row.desktop, row.keys, places);
        for (const QString& part : row.has)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in\n"
                                             << text.toStdString();
        for (const QString& part : row.hasNot)
            EXPECT_FALSE(text.contains(part)) << part.toStdString() << " in\n"
                                              << text.toStdString();
    }
}

// At run time sway takes a bound command whole only when quoted (a ";" would end the binding
// and run the rest at once), and a mode's bindings only while it is in that mode.
TEST(BindSnippet, SwaysBindingsInTheFormItsIpcTakes) {
    // The path holds a space and double quotes, so both layers of quoting show. The snippet puts
    // single quotes round it for the shell. The live form then wraps the whole binding in double
    // quotes, which turns each inner " into \".
    const DesktopBinding::Places places{"/home/u", "/home/u/.config", "/home/u/.local/share"};
    const QString text = DesktopBinding::snippet(
        Desktop::sway,
        keys(HotKeyChoice::rightOption, HotKeyChoice::rightControl, "/opt/a \"b\"/vesk"), places);
    // The file's mode block becomes a flat series of commands. "mode vesk bindcode ... nop" makes
    // the mode exist, "mode vesk" enters it so that the next bindings land there, and "mode
    // default" leaves it. Without that last step the hands-free binding for 105 would land in the
    // mode too and work only while the hold key is down.
    EXPECT_EQ(SwayLiveBindings::commands(text).join('\n').toStdString(),
              "bindcode --no-repeat 108 \"mode vesk; exec '/opt/a \\\"b\\\"/vesk' --begin\"\n"
              "bindcode --release 108 \"mode default; exec '/opt/a \\\"b\\\"/vesk' --end\"\n"
              "mode vesk bindcode --no-repeat 108 nop\n"
              "mode vesk\n"
              "bindcode --no-repeat 108 \"mode vesk; exec '/opt/a \\\"b\\\"/vesk' --begin\"\n"
              "bindcode --release 108 \"mode default; exec '/opt/a \\\"b\\\"/vesk' --end\"\n"
              "bindcode 9 \"mode default; exec '/opt/a \\\"b\\\"/vesk' --cancel\"\n"
              "bindcode 108+9 \"mode default; exec '/opt/a \\\"b\\\"/vesk' --cancel\"\n"
              "bindcode Mod1+9 \"mode default; exec '/opt/a \\\"b\\\"/vesk' --cancel\"\n"
              "bindcode Mod5+9 \"mode default; exec '/opt/a \\\"b\\\"/vesk' --cancel\"\n"
              "mode default\n"
              "bindcode --no-repeat 105 \"exec '/opt/a \\\"b\\\"/vesk' --toggle\"");
}

TEST(BindSnippet, DesktopNamesAndTheSessionsDesktop) {
    EXPECT_EQ(DesktopBinding::fromName("Hyprland"), Desktop::hyprland);
    EXPECT_EQ(DesktopBinding::fromName("xfce"), std::nullopt);
    // The session's value can be a list separated by colons, and one known entry is enough. It is
    // matched without regard to what stands before it, here "ubuntu".
    EXPECT_EQ(DesktopBinding::fromCurrentDesktop("ubuntu:GNOME"), Desktop::gnome);
    EXPECT_EQ(DesktopBinding::fromCurrentDesktop("KDE"), Desktop::kde);
    EXPECT_EQ(DesktopBinding::fromCurrentDesktop("river"), std::nullopt);
}

// A home folder of its own, with /etc/sway/config inside it too.
class BindFilesTest : public ::testing::Test {
  protected:
    // Every path lies under dir, which is deleted with the fixture. The system configuration is
    // redirected as well, so the result does not depend on whether the machine running the test
    // has sway installed.
    BindFilesTest() {
        places.home = dir.filePath("home");
        places.configHome = places.home + "/.config";
        places.dataHome = places.home + "/.local/share";
        places.systemSwayConfig = dir.filePath("etc/sway/config");
    }

    // Creates the missing parent folders and replaces the content of an existing file. It returns
    // void because ASSERT_TRUE needs that, and a failed assertion leaves only this helper, not the
    // test that called it.
    static void put(const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // No value means the file could not be opened, which the tests use for "does not exist". An
    // empty file gives an empty array instead, so the two cases stay apart.
    static std::optional<QByteArray> contents(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    // Passes no function for a running sway, so the report can only ask for a reload. Tests that
    // look at the live commands call BindSetup::apply themselves.
    BindSetup::Report apply(Desktop desktop) {
        return BindSetup::apply(desktop, keys(HotKeyChoice::rightOption, HotKeyChoice::none),
                                places, BindSetup::gsettingsProgram());
    }
    BindSetup::Report remove(Desktop desktop) {
        return BindSetup::remove(desktop, places, BindSetup::gsettingsProgram());
    }

    QTemporaryDir dir;
    DesktopBinding::Places places;
};

// Each row goes through apply, apply again, remove and remove again, with the configuration
// compared after each step. Bytes are compared, not text, so CR LF line ends and a byte that is
// not valid UTF-8 must survive.
TEST_F(BindFilesTest, IncludeLineIsAddedOnceAndTakenOutWithEveryUserLineKept) {
    struct Row {
        const char* name;
        Desktop desktop;
        const char* config; // under the home folder
        // No value here means that the configuration does not exist before applying. In the two
        // fields after `ok` it means that the file must not exist at that point.
        std::optional<QByteArray> before;
        QByteArray system; // sway's system configuration; empty: none
        bool ok;
        std::optional<QByteArray> applied;
        std::optional<QByteArray> removed;
    };
    // Holds its own line end because the include must stand on a line of its own. A file that ends
    // in "exec wofi" without one first gets a line end. Removing takes out only the include, so
    // that added line end stays and `removed` is one byte longer than `before`.
    const QByteArray sway = "include ~/.config/sway/vesk.conf\n";
    // A user's configuration replaces the system's for sway, so a fresh one holding only the
    // include would lose the system's bindings. It therefore starts as a copy, which stays after
    // removal. The second row shows that an include written with quotes and $HOME counts as the
    // same line, both when adding and when removing.
    const Row rows[] = {
        {"fresh sway starts from the system's configuration", Desktop::sway, ".config/sway/config",
         std::nullopt, "bindsym Mod4+Return exec foot\n", true,
         "bindsym Mod4+Return exec foot\n" + sway, "bindsym Mod4+Return exec foot\n"},
        {"an include already there is not added again", Desktop::sway, ".config/sway/config",
         "set $mod Mod4\ninclude \"$HOME/.config/sway/vesk.conf\"\n", "", true,
         "set $mod Mod4\ninclude \"$HOME/.config/sway/vesk.conf\"\n", "set $mod Mod4\n"},
        {"user lines around stay byte for byte", Desktop::sway, ".config/sway/config",
         "set $mod Mod4\r\n# caf\xc3\xa9 \xff\n\nbindsym $mod+d exec wofi\n", "", true,
         "set $mod Mod4\r\n# caf\xc3\xa9 \xff\n\nbindsym $mod+d exec wofi\n" + sway,
         "set $mod Mod4\r\n# caf\xc3\xa9 \xff\n\nbindsym $mod+d exec wofi\n"},
        {"a last line without its line end", Desktop::sway, ".config/sway/config",
         "bindsym $mod+d exec wofi", "", true, "bindsym $mod+d exec wofi\n" + sway,
         "bindsym $mod+d exec wofi\n"},
        {"sway's older place is the one it reads", Desktop::sway, ".sway/config", "x\n", "", true,
         "x\n" + sway, "x\n"},
        {"Hyprland sources its file", Desktop::hyprland, ".config/hypr/hyprland.conf",
         "monitor=,preferred,auto,1\n", "", true,
         "monitor=,preferred,auto,1\nsource = ~/.config/hypr/vesk.conf\n",
         "monitor=,preferred,auto,1\n"},
        {"Hyprland before its first start is left alone", Desktop::hyprland,
         ".config/hypr/hyprland.conf", std::nullopt, "", false, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one home. A configuration, backup or own file left by the row before
        // would change which place is picked and what counts as already applied. The system file
        // lies outside the home and has to be deleted separately.
        QDir(places.home).removeRecursively();
        QFile::remove(places.systemSwayConfig);
        const QString config = places.home + "/" + row.config;
        const QString own = places.ownFile(row.desktop);
        if (row.before)
            put(config, *row.before);
        if (!row.system.isEmpty())
            put(places.systemSwayConfig, row.system);

        const BindSetup::Report applied = apply(row.desktop);
        EXPECT_EQ(applied.ok, row.ok) << applied.lines.join('\n').toStdString();
        EXPECT_EQ(contents(config), row.applied);
        // A backup is due only when an existing file was really changed. The fresh sway row has
        // nothing to back up, and the row whose include is already there leaves its file as it
        // was, so neither has one.
        EXPECT_EQ(contents(config + ".vesk-backup"),
                  row.before && row.before != row.applied ? row.before : std::nullopt);
        // A refused apply must leave no trace, so there is nothing to apply again or remove and
        // the rest of the round is skipped.
        if (!row.ok) {
            EXPECT_FALSE(QFileInfo::exists(own)) << "nothing is written when it cannot be used";
            continue;
        }
        EXPECT_TRUE(contents(own)->contains("--begin"));
        apply(row.desktop);
        EXPECT_EQ(contents(config), row.applied) << "a second --apply changes nothing";

        EXPECT_TRUE(remove(row.desktop).ok);
        EXPECT_EQ(contents(config), row.removed);
        EXPECT_FALSE(QFileInfo::exists(own));
        // Removing what is already gone is a success, not an error. It says so in the report and
        // leaves the user's file alone.
        const BindSetup::Report again = remove(row.desktop);
        EXPECT_TRUE(again.ok);
        EXPECT_TRUE(again.lines.join(' ').contains("nothing to remove"))
            << again.lines.join('\n').toStdString();
        EXPECT_EQ(contents(config), row.removed);
    }
}

// Saving by putting a new file in the link's place would leave a plain file there and the linked
// one out of date. So the test checks both that the link remains and that the new line reached its
// target.
TEST_F(BindFilesTest, AConfigThatIsALinkStaysALink) {
    const QString target = places.home + "/dotfiles/sway";
    put(target, "set $mod Mod4\n");
    const QString config = places.configHome + "/sway/config";
    // Only the target is written with put(), so the folder that is to hold the link has to be made
    // here.
    QDir().mkpath(QFileInfo(config).absolutePath());
    ASSERT_TRUE(QFile::link(target, config));
    ASSERT_TRUE(apply(Desktop::sway).ok);
    EXPECT_TRUE(QFileInfo(config).isSymLink());
    EXPECT_EQ(contents(target), "set $mod Mod4\ninclude ~/.config/sway/vesk.conf\n");
}

TEST_F(BindFilesTest, KdeShortcutGroupIsAddedOnceKeepsTheUsersKeyAndGoesAway) {
    const QString shortcuts = places.configHome + "/kglobalshortcutsrc";
    const QByteArray user = "[kwin]\nWindow Close=Alt+F4,Alt+F4,Close Window\n";
    put(shortcuts, user);
    EXPECT_FALSE(BindSetup::applied(Desktop::kde, places, BindSetup::gsettingsProgram()));
    ASSERT_TRUE(apply(Desktop::kde).ok);
    // The group goes at the end, straight after the user's last line, and the groups before it are
    // unchanged.
    EXPECT_EQ(contents(shortcuts), user + "[services][vesk-toggle.desktop]\n_launch=Pause\n");
    EXPECT_TRUE(BindSetup::applied(Desktop::kde, places, BindSetup::gsettingsProgram()));
    EXPECT_TRUE(contents(places.ownFile(Desktop::kde))->contains("Exec=vesk --toggle\n"));

    // The user picked another key in System Settings: applying again keeps it.
    const QByteArray changed = user + "[services][vesk-toggle.desktop]\n_launch=F12\n[z]\na=b\n";
    put(shortcuts, changed);
    apply(Desktop::kde);
    EXPECT_EQ(contents(shortcuts), changed);

    // Removal takes the group from its heading up to the next one, whatever key it holds: the F12
    // line goes with it, while [z], which follows, stays.
    ASSERT_TRUE(remove(Desktop::kde).ok);
    EXPECT_EQ(contents(shortcuts), user + "[z]\na=b\n");
    EXPECT_FALSE(BindSetup::applied(Desktop::kde, places, BindSetup::gsettingsProgram()));
    EXPECT_FALSE(QFileInfo::exists(places.ownFile(Desktop::kde)));
}

// Applying on sway gives the bindings to the running sway (which takes them, or says why not),
// and the bindings then count as applied until they are removed; the file alone, without the
// line that includes it, does not.
TEST_F(BindFilesTest, SwayTakesTheBindingsAtOnceAndTheyCountAsAppliedUntilRemoved) {
    // Gives no value to any call, and the setup for sway still succeeds.
    const BindSetup::GSettings none = [](const QStringList&, QString*) {
        return std::optional<QString>();
    };
    put(places.configHome + "/sway/config", "set $mod Mod4\n");
    EXPECT_FALSE(BindSetup::applied(Desktop::sway, places, none));
    // An empty answer means that sway took the commands, and any other text is its reason for
    // refusing. A refusal does not fail the apply: the files are in place, so the report stays ok
    // and the bindings count as applied after a reload.
    for (const QString& answer : {QString(), QStringLiteral("sway did not answer")}) {
        QStringList given;
        const BindSetup::Report report =
            BindSetup::apply(Desktop::sway, keys(HotKeyChoice::rightOption, HotKeyChoice::none),
                             places, none, [&](const QStringList& commands) {
                                 // `given` is new in each round. In the second round the files are
                                 // already in place from the first, so finding "mode vesk" again
                                 // shows that the commands are sent even when the configuration
                                 // needs no change.
                                 given = commands;
                                 return answer;
                             });
        ASSERT_TRUE(report.ok);
        EXPECT_TRUE(given.contains("mode vesk")) << given.join('\n').toStdString();
        EXPECT_EQ(report.lines.last().toStdString(),
                  answer.isEmpty() ? "sway uses the keys at once."
                                   : "The running sway did not take them (sway did not answer): "
                                     "reload it to use the keys: swaymsg reload");
        EXPECT_TRUE(BindSetup::applied(Desktop::sway, places, none));
    }
    // Writes the configuration without its include line, while the file with the bindings is still
    // there from the loop above.
    put(places.configHome + "/sway/config", "set $mod Mod4\n");
    EXPECT_FALSE(BindSetup::applied(Desktop::sway, places, none));
    ASSERT_TRUE(apply(Desktop::sway).ok);
    EXPECT_EQ(apply(Desktop::sway).lines.last(), "Reload sway to use the keys: swaymsg reload");
    ASSERT_TRUE(remove(Desktop::sway).ok);
    EXPECT_FALSE(BindSetup::applied(Desktop::sway, places, none));
}

// GNOME's settings as gsettings shows them, in memory.
struct FakeGSettings {
    // Maps "schema key", joined by one space, to the value as gsettings prints it, with the quotes
    // of a string included. The expected values below therefore read "'Pause'" and not "Pause".
    QMap<QString, QString> values;
    bool installed = true;
    // The function returned works on this object through `this`, so the fake has to outlive it. No
    // value together with a text in `problem` means failure, and an empty string is the result of
    // a command that prints nothing.
    BindSetup::GSettings runner() {
        return [this](const QStringList& a, QString* problem) -> std::optional<QString> {
            if (!installed) {
                *problem =
                    "No such schema \u201corg.gnome.settings-daemon.plugins.media-keys\u201d";
                return std::nullopt;
            }
            // A key never set reads as "@as []", the way an empty list of strings is printed. The
            // type has to be there because "[]" alone does not say what the list holds.
            if (a.at(0) == "get")
                return values.value(a.at(1) + " " + a.at(2), "@as []");
            if (a.at(0) == "set")
                values[a.at(1) + " " + a.at(2)] = a.at(3);
            if (a.at(0) == "reset-recursively") {
                // keys() returns a copy, so removing entries does not disturb the loop. The space
                // after the schema keeps the prefix from matching a longer schema or path that
                // begins the same way.
                for (const QString& key : values.keys()) {
                    if (key.startsWith(a.at(1) + " "))
                        values.remove(key);
                }
            }
            return QString();
        };
    }
};

TEST_F(BindFilesTest, GnomeShortcutJoinsTheListOnceAndLeavesTheOthers) {
    const QString list = "org.gnome.settings-daemon.plugins.media-keys custom-keybindings";
    // Stands for a shortcut the user already has, which must outlast both apply and remove.
    const QString mine =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
    const QString ours = DesktopBinding::kGnomeShortcutPath;
    // The custom shortcuts share one schema and differ by the path after the colon. The trailing
    // space is the one that separates schema and key in FakeGSettings::values.
    const QString entry =
        "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:" + ours + " ";
    struct Row {
        QString before;
        QString applied;
        QString removed;
    };
    // The rows cover an empty list, a list with another shortcut, and one that already holds ours.
    // In the last the order stays as it was, since nothing is added.
    const Row rows[] = {
        {"@as []", "['" + ours + "']", "@as []"},
        {"['" + mine + "']", "['" + mine + "', '" + ours + "']", "['" + mine + "']"},
        {"['" + ours + "', '" + mine + "']", "['" + ours + "', '" + mine + "']",
         "['" + mine + "']"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before.toStdString());
        FakeGSettings gnome;
        gnome.values[list] = row.before;
        const auto keysNow = keys(HotKeyChoice::rightOption, HotKeyChoice::none);
        ASSERT_TRUE(BindSetup::apply(Desktop::gnome, keysNow, places, gnome.runner()).ok);
        // The second call finds the path in the list and must not add it again.
        ASSERT_TRUE(BindSetup::apply(Desktop::gnome, keysNow, places, gnome.runner()).ok);
        EXPECT_EQ(gnome.values[list], row.applied);
        EXPECT_EQ(gnome.values[entry + "command"], "'vesk --toggle'");
        EXPECT_EQ(gnome.values[entry + "binding"], "'Pause'");
        EXPECT_EQ(gnome.values[entry + "name"], "'Vesk dictation (hands-free)'");
        EXPECT_TRUE(BindSetup::applied(Desktop::gnome, places, gnome.runner()));

        ASSERT_TRUE(BindSetup::remove(Desktop::gnome, places, gnome.runner()).ok);
        EXPECT_EQ(gnome.values[list], row.removed);
        EXPECT_FALSE(BindSetup::applied(Desktop::gnome, places, gnome.runner()));
        EXPECT_FALSE(gnome.values.contains(entry + "command"));
        // The last change is the removal, so the backup holds the list with our path still in it.
        // For the first row that is our path alone in brackets, not the "@as []" from before the
        // first apply.
        const std::optional<QByteArray> backup =
            contents(places.configHome + "/Vesk/gnome-custom-keybindings.vesk-backup");
        ASSERT_TRUE(backup);
        EXPECT_EQ(*backup, row.applied.toUtf8() + "\n")
            << "the list as it was before the last change";
    }

    // When gsettings fails, the apply fails too, and the reason it gave has to reach the user in
    // the report's last line.
    FakeGSettings missing;
    missing.installed = false;
    const BindSetup::Report report =
        BindSetup::apply(Desktop::gnome, keys(HotKeyChoice::rightOption, HotKeyChoice::none),
                         places, missing.runner());
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.lines.last().contains("No such schema"))
        << report.lines.join('\n').toStdString();
}

} // namespace
