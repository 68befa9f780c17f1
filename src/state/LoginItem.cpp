/*
 * Switches launch at login on and off by writing or deleting a desktop entry in the autostart
 * folder. The file itself is the only record: enabled() parses it anew on each call, and set()
 * compares that answer with the wish before it touches the disk. entryText() builds the contents,
 * with execArgument() encoding the program path for the Exec line. Failures in set() go through
 * fail(), which puts the reason in the status line.
 */
#include "state/LoginItem.h"

#include "state/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace vesk {

LoginItem::LoginItem(AppState& state, QString autostartFolder, QString program)
    : state_(state), autostartFolder_(std::move(autostartFolder)), program_(std::move(program)) {
}

QString LoginItem::defaultAutostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString LoginItem::entryPath() const {
    return autostartFolder_ + QLatin1Char('/') + QLatin1String(kEntryName);
}

// A missing or unreadable file counts as off. Otherwise the entry is on unless a key in the main
// group says no, so a Hidden=true under another group's heading changes nothing.
bool LoginItem::enabled() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return false;
        if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
            return false;
    }
    return true;
}

// An entry that is present but switched off already counts as off and stays on disk; switching on
// replaces its whole text.
bool LoginItem::set(bool wanted) {
    if (wanted == enabled())
        return true;
    if (!wanted) {
        QFile entry(entryPath());
        if (!entry.remove())
            return fail(entry.errorString());
        return true;
    }
    if (!QDir().mkpath(autostartFolder_))
        return fail(QCoreApplication::translate("LoginItem", "cannot create the folder %1.")
                        .arg(autostartFolder_));
    // The text goes to a temporary file that commit() renames into place, so a failed or short
    // write leaves the previous entry as it was.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray text = entryText(program_);
    if (file.write(text) != text.size() || !file.commit())
        return fail(file.errorString());
    return true;
}

// Returns false so that set() can report and return in one statement.
bool LoginItem::fail(const QString& reason) {
    state_.setStatus(
        //: %1: why, as the system says it.
        QCoreApplication::translate("LoginItem", "Could not change Launch at login: %1")
            .arg(reason));
    return false;
}

// Three encodings are applied in order: quoting, percent doubling, string escapes. The path /a$b
// becomes "/a\$b" with its quotes, then "/a\\$b" in the file. The path /50% needs no quotes and
// becomes /50%%. A backslash in the path is doubled twice and ends as four.
QString LoginItem::execArgument(const QString& program) {
    // Characters that make the desktop entry rules ask for a quoted argument.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = program;
    const bool quote =
        std::any_of(program.begin(), program.end(), [](QChar c) { return reserved.contains(c); });
    if (quote) {
        argument.clear();
        for (const QChar c : program) {
            // Inside quotes these four take a backslash.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    }
    // A literal percent sign would start a field code.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Exec is a string value: its own escapes come last.
    QString escaped;
    // One pass into a new string keeps the backslashes added here from being escaped again.
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QByteArray LoginItem::entryText(const QString& program) {
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Vesk\n");
    text += QStringLiteral("Comment=Hold-to-talk dictation\n");
    text += QStringLiteral("Exec=%1\n").arg(execArgument(program));
    text += QStringLiteral("Icon=org.vesk.Vesk\n");
    text += QStringLiteral("Terminal=false\n");
    // enabled() reads this key back, and any value but false leaves the entry on.
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

} // namespace vesk
