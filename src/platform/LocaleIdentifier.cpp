/*
 * Rewrites a locale name in one spelling by cutting it into pieces, checking each and fixing its
 * case; one bad piece rejects the whole name, so canonical() returns either a fully checked
 * identifier or an empty string.
 */
#include "platform/LocaleIdentifier.h"

#include <QRegularExpression>
#include <QStringList>

namespace vesk::LocaleIdentifier {

namespace {
bool isAlphanumeric(const QString& piece) {
    for (const QChar c : piece) {
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}
} // namespace

QString canonical(const QString& identifier) {
    QString text = identifier.trimmed();
    // POSIX locale names carry an encoding and a modifier: "de_DE.UTF-8@euro".
    text = text.section('.', 0, 0).section('@', 0, 0);
    static const QRegularExpression separators("[-_]");
    const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    const QString language = pieces.first().toLower();
    // The length limit alone turns away "C" (one letter) and "POSIX" (five).
    if (language.size() < 2 || language.size() > 3 || !isAlphanumeric(language) || language == "c")
        return {};
    for (const QChar c : language) {
        if (!c.isLetter())
            return {};
    }

    QStringList result{language};
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (piece.size() > 8 || !isAlphanumeric(piece))
            return {};
        // The order of the tests decides the case: "hans" becomes "Hans", "419" passes as a
        // region, and "1996", four characters but starting with a digit, falls through to lower
        // case.
        if (piece.size() == 4 && piece.front().isLetter())
            result << piece.left(1).toUpper() + piece.mid(1).toLower();
        else if (piece.size() == 2 || (piece.size() == 3 && piece.front().isDigit()))
            result << piece.toUpper();
        else
            result << piece.toLower();
    }
    return result.join('-');
}

QString language(const QString& canonicalIdentifier) {
    return canonicalIdentifier.section('-', 0, 0);
}

} // namespace vesk::LocaleIdentifier
