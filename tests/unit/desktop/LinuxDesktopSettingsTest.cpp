/*
 * Checks which command opens a settings place on each desktop, and how the wish for less motion is
 * read from GNOME and KDE. The first test passes in the desktop's name and the set of installed
 * programs, and only compares the chosen command. The second changes environment variables of the
 * whole process and a real kdeglobals file. GIO's header has to come before the Qt ones, because
 * Qt defines signals as a macro and GIO has a struct member of that name.
 */
#include <gio/gio.h>

#include "linux/LinuxDesktopSettings.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <utility>

using namespace vesk;
using Command = LinuxDesktopSettings::Command;

// The desktop's own panel comes first, then the mixer for the microphone on other desktops, then a
// README section through xdg-open. With nothing installed the command is empty. Speech and
// dictation lead to the README even when every program is there.
TEST(LinuxDesktopSettings, OpensTheDesktopsOwnPanelElseTheReadme) {
    const QString readme = "https://example.org/vesk/README.md";
    const QSet<QString> everything = {"gnome-control-center", "systemsettings", "pavucontrol",
                                      "xdg-open"};
    const struct {
        const char* name;
        SettingsPlace place;
        QString desktop;
        QSet<QString> installed;
        Command command;
    } cases[] = {
        {"GNOME microphone",
         SettingsPlace::microphone,
         "ubuntu:GNOME",
         everything,
         {"gnome-control-center", {"sound"}}},
        {"GNOME accessibility",
         SettingsPlace::accessibility,
         "GNOME",
         everything,
         {"gnome-control-center", {"universal-access"}}},
        {"GNOME has no recogniser panel",
         SettingsPlace::speech,
         "GNOME",
         everything,
         {"xdg-open", {readme + "#adding-languages"}}},
        {"languages",
         SettingsPlace::dictation,
         "KDE",
         everything,
         {"xdg-open", {readme + "#adding-languages"}}},
        {"KDE accessibility",
         SettingsPlace::accessibility,
         "KDE",
         everything,
         {"systemsettings", {"kcm_access"}}},
        {"Plasma 5",
         SettingsPlace::microphone,
         "KDE",
         {"systemsettings5"},
         {"systemsettings5", {"kcm_pulseaudio"}}},
        {"GNOME without its settings",
         SettingsPlace::accessibility,
         "GNOME",
         {"xdg-open"},
         {"xdg-open", {readme + "#writing-into-other-applications"}}},
        {"another desktop: the mixer",
         SettingsPlace::microphone,
         "XFCE",
         everything,
         {"pavucontrol", {"--tab=4"}}},
        {"another desktop: the README",
         SettingsPlace::microphone,
         "XFCE",
         {"xdg-open"},
         {"xdg-open", {readme + "#checking-the-microphone"}}},
        {"nothing to open with", SettingsPlace::accessibility, "", {}, {}},
    };
    const LinuxDesktopSettings settings(readme);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Command command =
            settings.commandFor(c.place, c.desktop, [&](const QString& program) {
                return c.installed.contains(program);
            });
        EXPECT_EQ(command.program, c.command.program);
        EXPECT_EQ(command.arguments, c.command.arguments);
    }
}

// GNOME's animation switch, read through GSettings (kept in memory here), and KDE's animation
// speed in kdeglobals.
TEST(LinuxDesktopSettings, ReducedMotionFollowsTheDesktopsAnimationSetting) {
    // Set before the first GSettings object, because GIO chooses its default backend once per
    // process. The memory backend keeps the user's real settings untouched.
    qputenv("GSETTINGS_BACKEND", "memory");
    qunsetenv("XDG_CURRENT_DESKTOP");
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    ASSERT_NE(source, nullptr);
    // g_settings_new ends the process when the schema is missing, so it is looked up first to get
    // an ordinary test failure instead.
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    ASSERT_NE(schema, nullptr) << "gsettings-desktop-schemas is in scripts/deps";
    g_settings_schema_unref(schema);
    GSettings* gnome = g_settings_new("org.gnome.desktop.interface");
    // One object serves both halves of the test, so the desktop and its setting must be read on
    // each call and not kept from construction.
    const LinuxDesktopSettings desktop;
    g_settings_set_boolean(gnome, "enable-animations", FALSE);
    EXPECT_TRUE(desktop.reduceMotion());
    g_settings_set_boolean(gnome, "enable-animations", TRUE);
    EXPECT_FALSE(desktop.reduceMotion());
    g_object_unref(gnome);

    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const QString kdeglobals = qEnvironmentVariable("XDG_CONFIG_HOME") + "/kdeglobals";
    // Without a kdeglobals file, animations count as on.
    EXPECT_FALSE(desktop.reduceMotion());
    // Only a factor of 0 switches animations off; 0.5 makes them shorter but is not reduced
    // motion.
    for (const auto& [factor, reduced] : {std::pair{"0", true}, std::pair{"0.5", false}}) {
        QFile file(kdeglobals);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[KDE]\nAnimationDurationFactor=") + factor + "\n");
        // Closing writes out the buffered text, which reduceMotion could otherwise miss.
        file.close();
        EXPECT_EQ(desktop.reduceMotion(), reduced) << factor;
    }
    // Keeps later tests in the same process from running as if on KDE.
    qunsetenv("XDG_CURRENT_DESKTOP");
}
