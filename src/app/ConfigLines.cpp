/*
 * Edits configuration text by cutting it into lines that keep their line ends and joining the kept
 * ones again, so untouched bytes come back as they were. Comparisons use a decoded copy of the
 * line; the result is built from the original bytes. The line functions leave the choice to a
 * predicate, such as one built by includeOf, while the group functions compare header text.
 */
#include "app/ConfigLines.h"

#include <QDir>
#include <QList>

namespace vesk::ConfigLines {

namespace {

// The lines of `text`, each with its line end; the last may have none.
QList<QByteArray> linesOf(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        // For "a\nb" the first pass cuts "a\n" (end is 2); the second finds no line end and takes
        // "b" up to the size.
        end = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

QString bare(const QByteArray& line) {
    QByteArray text = line;
    // Both end characters go, so a CRLF file matches the same as an LF one.
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return QString::fromUtf8(text);
}

QByteArray appended(QByteArray text, const QString& line) {
    // Without this, the new line would run on into an unfinished last line. An empty text gets no
    // blank line in front.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    return text + line.toUtf8() + '\n';
}

bool isHeader(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char('['));
}

} // namespace

std::optional<QByteArray> withLine(const QByteArray& text, const QString& line, const Match& ours) {
    for (const QByteArray& existing : linesOf(text)) {
        if (ours(bare(existing)))
            return std::nullopt;
    }
    return appended(text, line);
}

std::optional<QByteArray> withoutLines(const QByteArray& text, const Match& ours) {
    QByteArray kept;
    bool removed = false;
    for (const QByteArray& line : linesOf(text)) {
        if (ours(bare(line)))
            removed = true;
        else
            kept += line;
    }
    // Removing the last remaining line gives an empty array, which is still a change and differs
    // from nullopt.
    return removed ? std::optional<QByteArray>(kept) : std::nullopt;
}

std::optional<QByteArray> withGroup(const QByteArray& text, const QString& header,
                                    const QString& entry) {
    for (const QByteArray& line : linesOf(text)) {
        // The line is trimmed but the header is not, so callers pass it with its brackets and no
        // outer spaces.
        if (bare(line).trimmed() == header)
            return std::nullopt;
    }
    return appended(appended(text, header), entry);
}

std::optional<QByteArray> withoutGroup(const QByteArray& text, const QString& header) {
    QByteArray kept;
    bool inGroup = false;
    bool removed = false;
    for (const QByteArray& line : linesOf(text)) {
        const QString content = bare(line);
        // A header line switches the state before the test below, so the group's own header goes
        // too, and so does a second group of the same name. Lines before the first header are
        // kept.
        if (isHeader(content))
            inGroup = content.trimmed() == header;
        if (inGroup)
            removed = true;
        else
            kept += line;
    }
    return removed ? std::optional<QByteArray>(kept) : std::nullopt;
}

Match includeOf(const QString& keyword, const QString& path, const QString& home) {
    const QString target = QDir::cleanPath(path);
    // Captures by value, because the predicate may outlive the arguments it was built from.
    return [keyword, target, home](const QString& line) {
        QString rest = line.trimmed();
        if (!rest.startsWith(keyword))
            return false;
        rest = rest.mid(keyword.size());
        if (!rest.isEmpty() && !rest.at(0).isSpace() && rest.at(0) != QLatin1Char('='))
            return false; // another word that starts the same ("includes")
        rest = rest.trimmed();
        if (rest.startsWith(QLatin1Char('=')))
            rest = rest.mid(1).trimmed();
        if (rest.size() >= 2 &&
            (rest.front() == QLatin1Char('"') || rest.front() == QLatin1Char('\'')) &&
            rest.back() == rest.front())
            rest = rest.mid(1, rest.size() - 2);
        if (rest.startsWith(QLatin1String("~/")))
            rest = home + rest.mid(1);
        else if (rest.startsWith(QLatin1String("$HOME/")))
            rest = home + rest.mid(5);
        return QDir::cleanPath(rest) == target;
    };
}

} // namespace vesk::ConfigLines
