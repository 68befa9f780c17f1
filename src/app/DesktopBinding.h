#pragma once

#include "hotkey/HotKeyChoice.h"

#include <QString>
#include <QStringList>
#include <optional>

// How a Wayland desktop that shows Vesk no keys binds them to Vesk's command line instead:
// the press of the hold key to `vesk --begin`, its release to `vesk --end`, the hands-free key
// to `vesk --toggle`. sway and Hyprland bind both press and release in their configuration,
// and Esc to `vesk --cancel` only while the hold key is down (a binding mode, a submap); GNOME
// and KDE run a command only when a key goes down, so there dictation is hands-free.
namespace vesk::DesktopBinding {

enum class Desktop { sway, hyprland, gnome, kde };

// "sway", "hyprland", "gnome", "kde" (any case); nothing for another name.
std::optional<Desktop> fromName(const QString& name);
QString name(Desktop desktop);
// The desktop $XDG_CURRENT_DESKTOP names (a colon-separated list such as "ubuntu:GNOME").
std::optional<Desktop> fromCurrentDesktop(const QString& currentDesktop);

// The sway binding mode and the Hyprland submap the desktop is in while the hold key is down:
// Esc is bound there alone, so it discards a dictation and reaches applications otherwise.
inline constexpr const char* kHoldMode = "vesk";

// The key GNOME and KDE bind to hands-free dictation: one nobody types with.
inline constexpr const char* kToggleKey = "Pause";

// What the bindings call.
struct Keys {
    HotKeyChoice hold;
    HotKeyChoice handsFree;
    // How the desktop runs Vesk: "vesk", or its full path when vesk is not on the PATH.
    QString command = QStringLiteral("vesk");
};

// Where the desktops keep their configuration, and Vesk's own files among it.
struct Places {
    QString home;       // $HOME: "~" in the lines written
    QString configHome; // $XDG_CONFIG_HOME, else ~/.config
    QString dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    // What sway reads when the user has no configuration of their own.
    QString systemSwayConfig = QStringLiteral("/etc/sway/config");

    static Places current();
    // `path` with the home folder written as "~".
    QString tilde(const QString& path) const;
    // The file of bindings Vesk owns: the sway or Hyprland configuration includes it; KDE's
    // launcher of `vesk --toggle`. Empty for GNOME (its shortcuts live in its settings).
    QString ownFile(Desktop desktop) const;
};

// The GNOME settings path of Vesk's custom shortcut.
inline constexpr const char* kGnomeShortcutPath =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/vesk-toggle/";
// KDE's launcher of `vesk --toggle`, named in its global shortcuts.
inline constexpr const char* kKdeLauncher = "vesk-toggle.desktop";

// What `vesk --bind DESKTOP` prints: for sway and Hyprland the file Vesk includes into their
// configuration; for GNOME the gsettings commands; for KDE the launcher and its shortcut.
// Lines starting with # explain.
QString snippet(Desktop desktop, const Keys& keys, const Places& places);

// The lines after the key bindings in sway's or Hyprland's file of Vesk's own: rules for
// Vesk's windows (the floating bar) that those desktops need. None yet.
QStringList windowRules(Desktop desktop);

// KDE's launcher file and the group of its global shortcuts.
QString kdeLauncher(const Keys& keys);
QString kdeShortcutGroup();
QString kdeShortcutEntry();

} // namespace vesk::DesktopBinding
