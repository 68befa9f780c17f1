/*
 * Builds the text that makes a Wayland desktop run Vesk's command line when a key is pressed, and
 * works out which desktop and which folders are meant. snippet() chooses the builder: sway and
 * Hyprland get a header, their key bindings and any window rules, while GNOME and KDE get a note
 * and a single hands-free shortcut. The press of the hold key switches sway or Hyprland into a
 * mode or submap named kHoldMode, and both its release and Esc switch back. The functions return
 * strings and paths; writing files and running commands is left to the caller.
 */
#include "app/DesktopBinding.h"

#include "hotkey/KeyCodes.h"
#include "linux/SwayWindowRules.h"

#include <QDir>
#include <QStandardPaths>

namespace vesk::DesktopBinding {

namespace {

// How the desktops' configurations name a key Vesk can be set to. The command line speaks
// English, whatever language the windows use.
struct KeyNames {
    const char* english;
    const char* keysym;       // Hyprland's name of the key
    const char* hyprlandMods; // the modifier the key itself sets while it is down
    // sway's names of the modifiers the key may set while it is down (Right Alt is AltGr on
    // many layouts): Esc pressed meanwhile comes with one of them.
    const char* swayMods;
};

// The choice none has no names: it falls out of the switch to the empty strings, so no binding may
// be built from it. Fn is given no modifier, which leaves both modifier fields empty.
KeyNames keyNames(HotKeyChoice key) {
    switch (key) {
    case HotKeyChoice::rightOption:
        return {"Right Alt", "Alt_R", "ALT", "Mod1 Mod5"};
    case HotKeyChoice::leftOption:
        return {"Left Alt", "Alt_L", "ALT", "Mod1"};
    case HotKeyChoice::rightCommand:
        return {"Right Super", "Super_R", "SUPER", "Mod4"};
    case HotKeyChoice::leftCommand:
        return {"Left Super", "Super_L", "SUPER", "Mod4"};
    case HotKeyChoice::rightControl:
        return {"Right Ctrl", "Control_R", "CTRL", "Control"};
    case HotKeyChoice::rightShift:
        return {"Right Shift", "Shift_R", "SHIFT", "Shift"};
    case HotKeyChoice::fn:
        return {"Fn", "code:472", "", ""};
    case HotKeyChoice::none:
        break;
    }
    return {"", "", "", ""};
}

// A command without spaces stays bare, as vesk does; /opt/my apps/vesk becomes '/opt/my
// apps/vesk', since the shell that runs the exec line would otherwise split it into two words.
QString quoted(const QString& command) {
    return command.contains(QLatin1Char(' ')) ? QLatin1Char('\'') + command + QLatin1Char('\'')
                                              : command;
}

QString header(Desktop desktop, const Keys& keys) {
    const KeyNames hold = keyNames(keys.hold);
    QString text =
        QStringLiteral("# Vesk's keys for %1, written by vesk --bind %2.\n")
            .arg(desktop == Desktop::sway ? QStringLiteral("sway") : QStringLiteral("Hyprland"),
                 name(desktop));
    if (keys.hold == HotKeyChoice::none)
        return text + QStringLiteral("# No hold key is chosen in Vesk's settings.\n");
    return text + QStringLiteral("# Hold %1 to dictate, let go to have the text written. A bound "
                                 "key no longer reaches\n# applications: %1 stops working as a "
                                 "modifier (AltGr, for instance) while these are in.\n")
                      .arg(QLatin1String(hold.english));
}

// The press enters the mode and the release leaves it, and the same pair is written again inside
// the mode because sway looks only at the bindings of the mode it is in. A hold key without a key
// code gets no lines and so no mode.
QString swayLines(const Keys& keys) {
    const QString vesk = quoted(keys.command);
    const QString mode = QLatin1String(kHoldMode);
    QString lines;
    // By keycode: a layout that makes Right Alt AltGr renames the key, never its code.
    if (const std::optional<int> code = keys.hold.keyCode()) {
        const KeyNames names = keyNames(keys.hold);
        // The mode name and the command are filled in by one arg() call, the last one, so a
        // percent sign with a digit in the command's path is not taken for a placeholder.
        const QString press = QStringLiteral("bindcode --no-repeat %1 mode %2; exec %3 --begin\n")
                                  .arg(*code)
                                  .arg(mode, vesk);
        // sway picks a release binding when the key goes down, in the mode of that moment, and
        // forgets it when another key goes down before the release.
        const QString release =
            QStringLiteral("bindcode --release %1 mode default; exec %2 --end\n")
                .arg(*code)
                .arg(vesk);
        // Starts with a space because it is appended to each bindcode and its keys below. Leaving
        // the mode here gives Esc back to applications even while the hold key is still down.
        const QString cancel = QStringLiteral(" mode default; exec %1 --cancel\n").arg(vesk);
        lines += QStringLiteral("# While %1 is down sway is in the mode \"%2\", where Esc throws "
                                "the dictation away;\n# the rest of the time Esc reaches "
                                "applications as ever.\n")
                     .arg(QLatin1String(names.english), mode);
        lines += press + release;
        lines += QStringLiteral("mode %1 {\n").arg(mode);
        lines +=
            QStringLiteral("    # The key again, should its release have been lost (another key "
                           "went down meanwhile).\n");
        lines += QStringLiteral("    ") + press + QStringLiteral("    ") + release;
        // Esc alone, with the key as a key of the layout, or with the modifier it sets.
        lines += QStringLiteral("    bindcode %1").arg(KeyCode::escape) + cancel;
        lines += QStringLiteral("    bindcode %1+%2").arg(*code).arg(KeyCode::escape) + cancel;
        // Right Alt, with "Mod1 Mod5", gets two lines here and Left Alt one; a key with an empty
        // list gets none, because empty parts are skipped.
        for (const QString& modifier :
             QString::fromLatin1(names.swayMods).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            lines +=
                QStringLiteral("    bindcode %1+%2").arg(modifier).arg(KeyCode::escape) + cancel;
        lines += QStringLiteral("}\n");
    }
    const std::optional<int> free = keys.handsFree.keyCode();
    // One key cannot serve both purposes: if the hands-free key equals the hold key, the hold
    // bindings win and no toggle is written.
    if (free && keys.handsFree != keys.hold) {
        lines += QStringLiteral("# %1 starts a hands-free dictation and finishes it.\n")
                     .arg(QLatin1String(keyNames(keys.handsFree).english));
        lines += QStringLiteral("bindcode --no-repeat %1 exec %2 --toggle\n").arg(*free).arg(vesk);
    }
    return lines;
}

// Hyprland takes one action per bind line, so a key event that both runs Vesk and changes the
// submap needs two. For Right Alt the release reads "bindr = ALT, Alt_R, exec, vesk --end", while
// the press names no modifier because the key has not set it yet.
QString hyprlandLines(const Keys& keys) {
    const QString vesk = quoted(keys.command);
    const QString submap = QLatin1String(kHoldMode);
    QString lines;
    if (keys.hold != HotKeyChoice::none) {
        const KeyNames hold = keyNames(keys.hold);
        const QString key = QLatin1String(hold.keysym);
        // On its release, and for Esc pressed while it is down, the key's own modifier is
        // still down: those bindings name it.
        const QString mods = QLatin1String(hold.hyprlandMods);
        lines += QStringLiteral("# While %1 is down Hyprland is in the submap \"%2\", where Esc "
                                "throws the dictation\n# away; the rest of the time Esc reaches "
                                "applications as ever.\n")
                     .arg(QLatin1String(hold.english), submap);
        lines += QStringLiteral("bind = , %1, exec, %2 --begin\n").arg(key, vesk);
        lines += QStringLiteral("bind = , %1, submap, %2\n").arg(key, submap);
        // Also outside the submap: after Esc left it, the key's release must still reach Vesk.
        lines += QStringLiteral("bindr = %1, %2, exec, %3 --end\n").arg(mods, key, vesk);
        // From here to "submap = reset" the bindings belong to the submap; without that closing
        // line the hands-free binding below would work only while the hold key is down.
        lines += QStringLiteral("submap = %1\n").arg(submap);
        lines += QStringLiteral("bindr = %1, %2, exec, %3 --end\n").arg(mods, key, vesk);
        lines += QStringLiteral("bindr = %1, %2, submap, reset\n").arg(mods, key);
        lines += QStringLiteral("bind = %1, Escape, exec, %2 --cancel\n").arg(mods, vesk);
        lines += QStringLiteral("bind = %1, Escape, submap, reset\n").arg(mods);
        lines += QStringLiteral("submap = reset\n");
    }
    if (keys.handsFree != HotKeyChoice::none && keys.handsFree != keys.hold) {
        const KeyNames free = keyNames(keys.handsFree);
        lines += QStringLiteral("# %1 starts a hands-free dictation and finishes it.\n")
                     .arg(QLatin1String(free.english));
        lines += QStringLiteral("bind = , %1, exec, %2 --toggle\n")
                     .arg(QLatin1String(free.keysym), vesk);
    }
    return lines;
}

QString pressOnlyNote(const char* desktop) {
    return QStringLiteral(
               "# %1 runs a shortcut's command only when its key goes down, and binds no modifier "
               "key\n# on its own: dictation there is hands-free. Press %2 to start, speak, press "
               "it again\n# to have the text written. Where the desktop offers the "
               "GlobalShortcuts portal\n# (GNOME 48 and later, KDE Plasma), Vesk asks it for its "
               "keys itself and needs none of this.\n")
        .arg(QLatin1String(desktop), QLatin1String(kToggleKey));
}

// Of the keys only the command is used: the binding is kToggleKey whatever hold or hands-free key
// is set. The shortcut's name, command and binding belong to a schema that has no fixed path, so
// entry joins schema and path with a colon.
QString gnomeLines(const Keys& keys) {
    const QString list = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
    const QString entry =
        list + QStringLiteral(".custom-keybinding:") + QLatin1String(kGnomeShortcutPath);
    return pressOnlyNote("GNOME") +
           QStringLiteral("# vesk --bind gnome --apply runs these (the list keeps the shortcuts "
                          "already in it).\n") +
           QStringLiteral("gsettings set %1 custom-keybindings \"['%2']\"\n")
               .arg(list, QLatin1String(kGnomeShortcutPath)) +
           QStringLiteral("gsettings set %1 name 'Vesk dictation (hands-free)'\n").arg(entry) +
           QStringLiteral("gsettings set %1 command '%2 --toggle'\n").arg(entry, keys.command) +
           QStringLiteral("gsettings set %1 binding '%2'\n").arg(entry, QLatin1String(kToggleKey));
}

// Shows the contents for two files one after the other, each under a comment with its path. The
// launcher, group and entry come from the public functions below, so a caller that uses those gets
// the same text.
QString kdeLines(const Keys& keys, const Places& places) {
    return pressOnlyNote("KDE Plasma") +
           QStringLiteral("# vesk --bind kde --apply writes these; Plasma reads them at the next "
                          "login.\n# %1\n")
               .arg(places.tilde(places.ownFile(Desktop::kde))) +
           kdeLauncher(keys) +
           QStringLiteral("# %1\n").arg(
               places.tilde(places.configHome + QStringLiteral("/kglobalshortcutsrc"))) +
           kdeShortcutGroup() + QLatin1Char('\n') + kdeShortcutEntry() + QLatin1Char('\n');
}

} // namespace

std::optional<Desktop> fromName(const QString& name) {
    for (Desktop desktop : {Desktop::sway, Desktop::hyprland, Desktop::gnome, Desktop::kde}) {
        if (name.compare(DesktopBinding::name(desktop), Qt::CaseInsensitive) == 0)
            return desktop;
    }
    return std::nullopt;
}

QString name(Desktop desktop) {
    switch (desktop) {
    case Desktop::sway:
        return QStringLiteral("sway");
    case Desktop::hyprland:
        return QStringLiteral("hyprland");
    case Desktop::gnome:
        return QStringLiteral("gnome");
    case Desktop::kde:
        return QStringLiteral("kde");
    }
    return {};
}

// The first part that names a known desktop wins: for "ubuntu:GNOME", "ubuntu" matches nothing and
// "GNOME" gives gnome. An empty string has no parts and gives nothing.
std::optional<Desktop> fromCurrentDesktop(const QString& currentDesktop) {
    for (const QString& part : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (const std::optional<Desktop> desktop = fromName(part))
            return desktop;
    }
    return std::nullopt;
}

Places Places::current() {
    Places places;
    places.home = QDir::homePath();
    // The generic locations carry no application folder of Vesk's own, which matters because the
    // folders appended to them belong to the desktops.
    places.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    places.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return places;
}

QString Places::tilde(const QString& path) const {
    // The slash is part of the test so that a home of /home/me leaves /home/me2/x alone;
    // /home/me/.config becomes ~/.config, as mid() keeps the slash. An empty home would match
    // every absolute path, hence the first check.
    if (!home.isEmpty() && path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString Places::ownFile(Desktop desktop) const {
    switch (desktop) {
    case Desktop::sway:
        return configHome + QStringLiteral("/sway/vesk.conf");
    case Desktop::hyprland:
        return configHome + QStringLiteral("/hypr/vesk.conf");
    case Desktop::kde:
        return dataHome + QStringLiteral("/applications/") + QLatin1String(kKdeLauncher);
    case Desktop::gnome:
        break;
    }
    return {};
}

QString snippet(Desktop desktop, const Keys& keys, const Places& places) {
    switch (desktop) {
    case Desktop::sway:
    case Desktop::hyprland: {
        QString text = header(desktop, keys) +
                       (desktop == Desktop::sway ? swayLines(keys) : hyprlandLines(keys));
        for (const QString& rule : windowRules(desktop))
            text += rule + QLatin1Char('\n');
        return text;
    }
    case Desktop::gnome:
        return gnomeLines(keys);
    case Desktop::kde:
        return kdeLines(keys, places);
    }
    return {};
}

QStringList windowRules(Desktop desktop) {
    // The floating bar must never take the focus from the field being written into; sway is told
    // by these rules (Hyprland's window rules take another form, not written yet).
    if (desktop == Desktop::sway)
        return SwayWindowRules::floatingBar();
    return {};
}

// Desktop entries quote with double quotes, not with the single quotes quoted() adds for a shell,
// so a path with a space is wrapped separately here.
QString kdeLauncher(const Keys& keys) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vesk dictation (hands-free)\n"
                          "Exec=%1 --toggle\n"
                          "NoDisplay=true\n"
                          "StartupNotify=false\n"
                          "X-KDE-GlobalAccel-CommandShortcut=true\n")
        .arg(keys.command.contains(QLatin1Char(' '))
                 ? QLatin1Char('"') + keys.command + QLatin1Char('"')
                 : keys.command);
}

// The group has to carry the launcher's file name, since Plasma ties the shortcut to the launcher
// by it; ownFile() takes the name from the same constant.
QString kdeShortcutGroup() {
    return QStringLiteral("[services][%1]").arg(QLatin1String(kKdeLauncher));
}

QString kdeShortcutEntry() {
    return QStringLiteral("_launch=%1").arg(QLatin1String(kToggleKey));
}

} // namespace vesk::DesktopBinding
