#include "platform/linux/LinuxDesktopSettings.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vesk;
using Command = LinuxDesktopSettings::Command;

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
