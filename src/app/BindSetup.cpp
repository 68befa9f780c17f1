/*
 * Adds Vesk's key bindings to a desktop's configuration, takes them out, and tells whether they
 * are there. For sway and Hyprland the bindings sit in a file of Vesk's own that one line in the
 * user's configuration includes; KDE gets a launcher and a group in its shortcuts file; GNOME's
 * settings are changed through the gsettings program. apply() and remove() each make one Session,
 * pass it through the desktop's steps and return its report. The steps stop at a failure without
 * undoing what was done before it.
 */
#include "app/BindSetup.h"

#include "app/ConfigLines.h"
#include "base/AppFiles.h"
#include "linux/SwayLiveBindings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <utility>

namespace vesk::BindSetup {

using DesktopBinding::Desktop;
using DesktopBinding::Places;

namespace {

const QString kMediaKeys = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
// A relocatable schema: gsettings takes it only with the path of one shortcut behind a colon,
// which is how the GNOME functions below build their argument.
const QString kCustomShortcut =
    QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding");

using Change = std::function<std::optional<QByteArray>(const QByteArray&)>;

// Changes files and says what it did; stops at the first failure.
class Session {
  public:
    explicit Session(const Places& places) : places_(places) {}

    Report report;

    bool failed() const { return !report.ok; }
    void say(const QString& line) { report.lines << line; }
    // Callers return soon after a failure and say nothing more, so its line stays the last one.
    // The command line counts on that when it picks the line for the error output.
    void fail(const QString& line) {
        report.ok = false;
        say(line);
    }
    QString shown(const QString& path) const { return places_.tilde(path); }

    // A file that does not exist reads as empty and is no failure. Nothing is returned only when
    // the file is there but cannot be opened, and the failure has then been said already.
    std::optional<QByteArray> read(const QString& path) {
        QFile file(path);
        if (!file.exists())
            return QByteArray();
        if (!file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("Could not read %1: %2.").arg(shown(path), file.errorString()));
            return std::nullopt;
        }
        return file.readAll();
    }

    bool write(const QString& path, const QByteArray& data) {
        // A first setup may write into a configuration folder that is not there yet. When the
        // folder cannot be made, the save below fails and says so.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString problem;
        if (AppFiles::saveBytes(data, path, &problem))
            return true;
        fail(QStringLiteral("Could not write %1: %2. It is unchanged.").arg(shown(path), problem));
        return false;
    }

    // Keeps `data`, what `path` held, beside it before it changes.
    bool backUp(const QString& path, const QByteArray& data) {
        // The name is fixed, so each file has one backup, holding its content from before the
        // latest change: "config" is kept as "config.vesk-backup".
        const QString backup = path + QStringLiteral(".vesk-backup");
        if (!write(backup, data))
            return false;
        say(QStringLiteral("The file as it was is kept as %1.").arg(shown(backup)));
        return true;
    }

    // Applies `change` to the user's file at `path` (`seed` when it does not exist yet). True
    // when it changed; the reason is said when it could not.
    bool edit(const QString& path, const Change& change, const QByteArray& seed = {}) {
        // Asked apart from read(), which gives empty bytes both for an empty file and for none. An
        // empty file of the user's is edited as it is; only a missing one starts from the seed.
        const bool existed = QFileInfo::exists(path);
        const std::optional<QByteArray> before = read(path);
        if (!before)
            return false;
        // A change that returns nothing means the text is already as wanted, so there is no backup
        // and no write. The caller then gets false, as it does after a failure, and has to ask
        // failed() to tell the two apart.
        const std::optional<QByteArray> after = change(existed ? *before : seed);
        if (!after)
            return false;
        // The backup must succeed before the file is touched; otherwise the user's text could be
        // replaced with no copy of it left.
        if (existed && !backUp(path, *before))
            return false;
        return write(path, *after);
    }

    // Writes a file of Vesk's own; a different one found there (edited by hand) is kept aside.
    bool writeOwn(const QString& path, const QByteArray& data) {
        const std::optional<QByteArray> before = read(path);
        if (!before)
            return false;
        // Since a missing file reads as empty, existence is tested as well: only a file that is
        // there can be up to date or need a backup.
        if (QFileInfo::exists(path) && *before == data) {
            say(QStringLiteral("%1 is up to date.").arg(shown(path)));
            return true;
        }
        if (QFileInfo::exists(path) && !backUp(path, *before))
            return false;
        if (!write(path, data))
            return false;
        say(QStringLiteral("Wrote %1.").arg(shown(path)));
        return true;
    }

    // Says nothing when the file is absent. remove() relies on that silence to recognise that
    // there was nothing to take out.
    void removeOwn(const QString& path) {
        if (!QFileInfo::exists(path))
            return;
        QFile file(path);
        if (file.remove())
            say(QStringLiteral("Removed %1.").arg(shown(path)));
        else
            fail(QStringLiteral("Could not remove %1: %2.").arg(shown(path), file.errorString()));
    }

  private:
    // A reference, so the places must outlive the session. In apply() and remove() they are the
    // caller's argument, which does.
    const Places& places_;
};

// sway reads the first of these that exists; the second is where it suggests one.
QStringList swayConfigs(const Places& places) {
    return {places.home + QStringLiteral("/.sway/config"),
            places.configHome + QStringLiteral("/sway/config")};
}

QString hyprlandConfig(const Places& places) {
    return places.configHome + QStringLiteral("/hypr/hyprland.conf");
}

QString kdeShortcuts(const Places& places) {
    return places.configHome + QStringLiteral("/kglobalshortcutsrc");
}

// Whatever is not sway is treated as Hyprland, so this and the two helpers below are only for
// those two desktops.
QString includeKeyword(Desktop desktop) {
    return desktop == Desktop::sway ? QStringLiteral("include") : QStringLiteral("source");
}

QString includeLine(Desktop desktop, const Places& places) {
    const QString path = places.tilde(places.ownFile(desktop));
    return desktop == Desktop::sway ? QStringLiteral("include %1").arg(path)
                                    : QStringLiteral("source = %1").arg(path);
}

ConfigLines::Match includeMatch(Desktop desktop, const Places& places) {
    // The matcher gets the full path together with the home folder, because includeLine() writes
    // the path in the form tilde() gives it.
    return ConfigLines::includeOf(includeKeyword(desktop), places.ownFile(desktop), places.home);
}

void applyInclude(Session& session, Desktop desktop, const DesktopBinding::Keys& keys,
                  const Places& places, const SwayLive& swayLive) {
    QString main;
    QByteArray seed;
    if (desktop == Desktop::sway) {
        const QStringList candidates = swayConfigs(places);
        // The place sway reads first wins if it exists; otherwise the second is used, whether it
        // exists or has to be created.
        main = QFileInfo::exists(candidates.at(0)) ? candidates.at(0) : candidates.at(1);
        // Without a configuration of the user's own sway runs the system's: start from that,
        // as sway's own advice is, or the user would lose every binding it has.
        if (!QFileInfo::exists(main)) {
            QFile system(places.systemSwayConfig);
            if (system.open(QIODevice::ReadOnly))
                seed = system.readAll();
        }
    } else {
        main = hyprlandConfig(places);
        if (!QFileInfo::exists(main)) {
            // Unlike sway, a missing Hyprland configuration is not created here. The run stops
            // before anything is written.
            session.fail(QStringLiteral("Hyprland has no configuration at %1 yet: start Hyprland "
                                        "once (it writes one), then run this again.")
                             .arg(session.shown(main)));
            return;
        }
    }
    // The included file first: the line that includes it must never point at nothing.
    const QString snippet = DesktopBinding::snippet(desktop, keys, places);
    if (!session.writeOwn(places.ownFile(desktop), snippet.toUtf8()))
        return;
    const QString line = includeLine(desktop, places);
    const ConfigLines::Match ours = includeMatch(desktop, places);
    // Must be asked before edit(), which creates the file. With neither sway configuration there,
    // for example, the second path is chosen, the seed is the system's text, and the message below
    // speaks of a copy with the line at its end.
    const bool created = !QFileInfo::exists(main);
    if (session.edit(
            main, [&](const QByteArray& text) { return ConfigLines::withLine(text, line, ours); },
            seed)) {
        if (!created)
            session.say(
                QStringLiteral("Added \"%1\" to the end of %2.").arg(line, session.shown(main)));
        else if (!seed.isEmpty())
            session.say(QStringLiteral("Wrote %1: a copy of %2 with \"%3\" at its end.")
                            .arg(session.shown(main), places.systemSwayConfig, line));
        else
            session.say(QStringLiteral("Wrote %1 with \"%2\".").arg(session.shown(main), line));
    } else if (!session.failed()) {
        // edit() returned false without a failure: the line was there already. The file it
        // includes may still have been rewritten above with new keys, so the steps below run in
        // this case too.
        session.say(QStringLiteral("%1 includes it already.").arg(session.shown(main)));
    }
    if (session.failed())
        return;
    if (desktop == Desktop::hyprland) {
        session.say(QStringLiteral("Hyprland uses the keys at once (else: hyprctl reload)."));
        return;
    }
    // An empty function means there is no running sway to hand the commands to, so the user is
    // asked to reload.
    if (!swayLive) {
        session.say(QStringLiteral("Reload sway to use the keys: swaymsg reload"));
        return;
    }
    // Gives the bindings to the running sway without a reload; an empty answer means it took them.
    // A refusal is said but is not a failure: the files are already written, and the report stays
    // ok.
    const QString problem = swayLive(SwayLiveBindings::commands(snippet));
    if (problem.isEmpty())
        session.say(QStringLiteral("sway uses the keys at once."));
    else
        session.say(QStringLiteral("The running sway did not take them (%1): reload it to use "
                                   "the keys: swaymsg reload")
                        .arg(problem));
}

void removeInclude(Session& session, Desktop desktop, const Places& places) {
    // For sway both places are searched, not just the one it reads, so that no include line is
    // left in either when the included file is removed.
    const QStringList mains =
        desktop == Desktop::sway ? swayConfigs(places) : QStringList{hyprlandConfig(places)};
    const ConfigLines::Match ours = includeMatch(desktop, places);
    // The line first: the file it includes must never be gone while it is there.
    for (const QString& main : mains) {
        if (!QFileInfo::exists(main))
            continue;
        // When a file has no such line, edit() returns false without a failure and the loop goes
        // on silently to the next one.
        if (session.edit(main, [&](const QByteArray& text) {
                return ConfigLines::withoutLines(text, ours);
            }))
            session.say(
                QStringLiteral("Took Vesk's include line out of %1.").arg(session.shown(main)));
        if (session.failed())
            return;
    }
    session.removeOwn(places.ownFile(desktop));
}

void applyKde(Session& session, const DesktopBinding::Keys& keys, const Places& places) {
    // The launcher comes first: if it cannot be written, the shortcuts file is left alone.
    if (!session.writeOwn(places.ownFile(Desktop::kde), DesktopBinding::kdeLauncher(keys).toUtf8()))
        return;
    const QString shortcuts = kdeShortcuts(places);
    const QString group = DesktopBinding::kdeShortcutGroup();
    if (session.edit(shortcuts, [&](const QByteArray& text) {
            return ConfigLines::withGroup(text, group, DesktopBinding::kdeShortcutEntry());
        })) {
        session.say(QStringLiteral("Added %1 %2 to %3.")
                        .arg(group, DesktopBinding::kdeShortcutEntry(), session.shown(shortcuts)));
    } else if (!session.failed()) {
        // A group that is there already is not rewritten, so a key the user has chosen for it in
        // Plasma survives a second apply().
        session.say(QStringLiteral("%1 has %2 already (its key as it is there).")
                        .arg(session.shown(shortcuts), group));
    }
    if (!session.failed()) {
        session.say(QStringLiteral("Plasma reads its shortcuts at login: log out and in, then "
                                   "press %1 to start a dictation and again to finish it.")
                        .arg(QLatin1String(DesktopBinding::kToggleKey)));
    }
}

void removeKde(Session& session, const Places& places) {
    const QString shortcuts = kdeShortcuts(places);
    // A missing shortcuts file is skipped, and the launcher is still removed below.
    if (QFileInfo::exists(shortcuts) && session.edit(shortcuts, [](const QByteArray& text) {
            return ConfigLines::withoutGroup(text, DesktopBinding::kdeShortcutGroup());
        })) {
        session.say(QStringLiteral("Took %1 out of %2.")
                        .arg(DesktopBinding::kdeShortcutGroup(), session.shown(shortcuts)));
    }
    // If the group could not be taken out, the launcher stays, so the two remain together.
    if (!session.failed())
        session.removeOwn(places.ownFile(Desktop::kde));
}

QString gvariantString(const QString& text) {
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped. The other way round, the backslash added
    // for a quote would itself be doubled and the quote would end the string early. For example,
    // it's becomes 'it\'s' and a\b becomes 'a\\b'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Nothing means that the read failed and was reported; an empty list means that GNOME has no
// custom shortcuts. Callers must keep the two apart, or a failed read would lead to writing a list
// without the user's shortcuts.
std::optional<QStringList> gnomeShortcuts(Session& session, const GSettings& gsettings) {
    QString problem;
    const std::optional<QString> list = gsettings(
        {QStringLiteral("get"), kMediaKeys, QStringLiteral("custom-keybindings")}, &problem);
    if (!list) {
        session.fail(QStringLiteral("Could not read GNOME's custom shortcuts: %1.").arg(problem));
        return std::nullopt;
    }
    return parsePathList(*list);
}

bool setGnome(Session& session, const GSettings& gsettings, const QStringList& arguments) {
    QString problem;
    if (gsettings(arguments, &problem))
        return true;
    session.fail(QStringLiteral("gsettings %1 failed: %2.").arg(arguments.join(' '), problem));
    return false;
}

bool setGnomeList(Session& session, const GSettings& gsettings, const Places& places,
                  const QStringList& before, const QStringList& after) {
    // GNOME keeps its settings in its own database: the list as it was goes into a file.
    const QString backup =
        places.configHome + QStringLiteral("/Vesk/gnome-custom-keybindings.vesk-backup");
    // Saved in the same text form that gsettings takes, so the content can be passed back to
    // "gsettings set" to restore the list. If it cannot be saved, the setting is not changed.
    if (!session.write(backup, formatPathList(before).toUtf8() + '\n'))
        return false;
    session.say(QStringLiteral("The list of custom shortcuts as it was is kept in %1.")
                    .arg(session.shown(backup)));
    return setGnome(session, gsettings,
                    {QStringLiteral("set"), kMediaKeys, QStringLiteral("custom-keybindings"),
                     formatPathList(after)});
}

void applyGnome(Session& session, const DesktopBinding::Keys& keys, const Places& places,
                const GSettings& gsettings) {
    const std::optional<QStringList> paths = gnomeShortcuts(session, gsettings);
    if (!paths)
        return;
    const QString path = QLatin1String(DesktopBinding::kGnomeShortcutPath);
    // The key is one value holding the entire list, so the user's paths are written again with
    // Vesk's behind them. A path already listed is not added twice, and no backup is made then.
    if (!paths->contains(path) &&
        !setGnomeList(session, gsettings, places, *paths, *paths + QStringList{path}))
        return;
    const QString entry = kCustomShortcut + QLatin1Char(':') + path;
    const std::pair<const char*, QString> values[] = {
        {"name", QStringLiteral("Vesk dictation (hands-free)")},
        {"command", keys.command + QStringLiteral(" --toggle")},
        {"binding", QLatin1String(DesktopBinding::kToggleKey)},
    };
    // These are written even when the shortcut was listed already, so a second apply() brings a
    // changed command up to date and sets the key to kToggleKey again. gsettings reads each value
    // as GVariant text, hence the quoting.
    for (const auto& [key, value] : values) {
        if (!setGnome(session, gsettings,
                      {QStringLiteral("set"), entry, QLatin1String(key), gvariantString(value)}))
            return;
    }
    session.say(QStringLiteral("GNOME's custom shortcut \"Vesk dictation (hands-free)\" runs "
                               "\"%1 --toggle\" on %2.")
                    .arg(keys.command, QLatin1String(DesktopBinding::kToggleKey)));
    session.say(QStringLiteral("GNOME runs a shortcut only when its key goes down: press %1 to "
                               "start a dictation, speak, and press it again to have it written. "
                               "Settings, Keyboard, Keyboard Shortcuts, Custom Shortcuts "
                               "changes the key.")
                    .arg(QLatin1String(DesktopBinding::kToggleKey)));
}

void removeGnome(Session& session, const Places& places, const GSettings& gsettings) {
    const std::optional<QStringList> paths = gnomeShortcuts(session, gsettings);
    if (!paths)
        return;
    const QString path = QLatin1String(DesktopBinding::kGnomeShortcutPath);
    // Returns without a line, which remove() turns into its "nothing to remove".
    if (!paths->contains(path))
        return;
    QStringList kept = *paths;
    kept.removeAll(path);
    // The list changes first, so GNOME no longer refers to the shortcut when its name, command and
    // key are reset. If the list cannot be set, those values stay with it.
    if (!setGnomeList(session, gsettings, places, *paths, kept))
        return;
    if (setGnome(session, gsettings,
                 {QStringLiteral("reset-recursively"), kCustomShortcut + QLatin1Char(':') + path}))
        session.say(QStringLiteral("Took Vesk's custom shortcut out of GNOME's settings."));
}

} // namespace

SwayLive runningSway() {
    // sway sets this variable for the programs it starts. Without it the function returned is
    // empty, and applyInclude() advises a reload instead.
    if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return {};
    return SwayLiveBindings::runOnRunningSway;
}

bool applied(Desktop desktop, const Places& places, const GSettings& gsettings) {
    // A file that cannot be opened counts as one without the bindings; this check reports no
    // errors.
    const auto has = [](const QString& path, const std::function<bool(const QByteArray&)>& test) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && test(file.readAll());
    };
    switch (desktop) {
    case Desktop::sway:
    case Desktop::hyprland: {
        // An include line alone is not enough: the file it points at must exist too.
        if (!QFileInfo::exists(places.ownFile(desktop)))
            return false;
        const ConfigLines::Match ours = includeMatch(desktop, places);
        const QStringList mains =
            desktop == Desktop::sway ? swayConfigs(places) : QStringList{hyprlandConfig(places)};
        // sway reads the first of its places that exists.
        for (const QString& main : mains) {
            // The first existing file decides, even if a later one has the line. With a
            // ~/.sway/config that lacks it and a sway/config in the configuration folder that has
            // it, the answer is false, since sway does not read the second.
            if (QFileInfo::exists(main))
                return has(main, [&](const QByteArray& text) {
                    // The removal doubles as the test: it gives a new text only when there is a
                    // line to take out. The result is thrown away and no file changes.
                    return ConfigLines::withoutLines(text, ours).has_value();
                });
        }
        return false;
    }
    case Desktop::gnome: {
        QString problem;
        // A gsettings that fails or cannot be run gives false here, and its message is dropped.
        const std::optional<QString> list = gsettings(
            {QStringLiteral("get"), kMediaKeys, QStringLiteral("custom-keybindings")}, &problem);
        return list &&
               parsePathList(*list).contains(QLatin1String(DesktopBinding::kGnomeShortcutPath));
    }
    case Desktop::kde:
        return QFileInfo::exists(places.ownFile(desktop)) &&
               has(kdeShortcuts(places), [](const QByteArray& text) {
                   return ConfigLines::withoutGroup(text, DesktopBinding::kdeShortcutGroup())
                       .has_value();
               });
    }
    return false;
}

GSettings gsettingsProgram() {
    // Blocks the calling thread until the program ends, for up to about fifteen seconds. Every
    // path that returns nothing writes to `problem` first, so callers must pass a valid pointer.
    return [](const QStringList& arguments, QString* problem) -> std::optional<QString> {
        QProcess process;
        process.start(QStringLiteral("gsettings"), arguments);
        if (!process.waitForStarted(5000)) {
            *problem = QStringLiteral("gsettings cannot be run (%1)").arg(process.errorString());
            return std::nullopt;
        }
        // Closes the program's input, so it meets the end of input and cannot wait for someone to
        // type.
        process.closeWriteChannel();
        if (!process.waitForFinished(10000)) {
            process.kill();
            // Gives the killed program a moment to end before the QProcess is destroyed.
            process.waitForFinished(1000);
            *problem = QStringLiteral("gsettings did not finish");
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            *problem = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            // The caller puts this text into a sentence, so it must not be empty: a program that
            // ends with 1 and prints no error gives "exit status 1".
            if (problem->isEmpty())
                *problem = QStringLiteral("exit status %1").arg(process.exitCode());
            return std::nullopt;
        }
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    };
}

QStringList parsePathList(const QString& text) {
    // "@as []" or "['/a/', '/b/']": the paths are the quoted words.
    QStringList paths;
    // Brackets, commas and the "@as" type prefix lie outside the quotes and are skipped, so an
    // empty array yields no match and an empty list. Escapes are not undone: this reverses
    // formatPathList() for paths without quotes or backslashes.
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    for (const QRegularExpressionMatch& match : quoted.globalMatch(text))
        paths << match.captured(1);
    return paths;
}

QString formatPathList(const QStringList& paths) {
    // An empty array has no element to show its type, so GVariant text needs the "as" prefix, an
    // array of strings. Two paths need none: /a/ and /b/ give ['/a/', '/b/'].
    if (paths.isEmpty())
        return QStringLiteral("@as []");
    QStringList items;
    for (const QString& path : paths)
        items << gvariantString(path);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Only GNOME uses `gsettings` and only sway uses `swayLive`; for the other desktops they are
// passed along unused.
Report apply(Desktop desktop, const DesktopBinding::Keys& keys, const Places& places,
             const GSettings& gsettings, const SwayLive& swayLive) {
    Session session(places);
    switch (desktop) {
    case Desktop::sway:
    case Desktop::hyprland:
        applyInclude(session, desktop, keys, places, swayLive);
        break;
    case Desktop::gnome:
        applyGnome(session, keys, places, gsettings);
        break;
    case Desktop::kde:
        applyKde(session, keys, places);
        break;
    }
    return session.report;
}

Report remove(Desktop desktop, const Places& places, const GSettings& gsettings) {
    Session session(places);
    switch (desktop) {
    case Desktop::sway:
    case Desktop::hyprland:
        removeInclude(session, desktop, places);
        break;
    case Desktop::gnome:
        removeGnome(session, places, gsettings);
        break;
    case Desktop::kde:
        removeKde(session, places);
        break;
    }
    // The removal steps speak only when they change something or fail, so an ok report without
    // lines means that no binding was found. The added line keeps the command from ending without
    // a word.
    if (session.report.ok && session.report.lines.isEmpty())
        session.say(QStringLiteral("Vesk's keys are not bound on %1: nothing to remove.")
                        .arg(DesktopBinding::name(desktop)));
    return session.report;
}

} // namespace vesk::BindSetup
