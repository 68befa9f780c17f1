/*
 * Measures and cuts text by grapheme cluster. Plain text is answered from its UTF-16 length alone;
 * other text is walked boundary by boundary with QTextBoundaryFinder.
 */
#include "base/Graphemes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vesk::Graphemes {

bool isOneUnitPerCharacter(QStringView text) {
    // Below U+0300 no character extends another; only CR + LF form one character.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x300 && c != u'\r'; });
}

qsizetype count(const QString& text) {
    if (isOneUnitPerCharacter(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    // Each positive boundary closes one cluster, and -1 ends the walk: e + U+0301 + "a" gives
    // boundaries 2 and 3, so the count is 2.
    while (finder.toNextBoundary() > 0)
        ++clusters;
    return clusters;
}

bool longerThan(const QString& text, qsizetype limit) {
    // A cluster takes at least one unit, so a text with no more units than the limit cannot exceed
    // it.
    if (text.size() <= limit)
        return false;
    if (isOneUnitPerCharacter(text))
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    while (finder.toNextBoundary() > 0) {
        if (++clusters > limit)
            return true;
    }
    return false;
}

QString prefix(const QString& text, qsizetype limit) {
    if (limit <= 0)
        return QString();
    if (isOneUnitPerCharacter(text))
        return text.left(limit);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < limit; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    // `end` is a cluster boundary, so the cut never splits a surrogate pair or drops an accent
    // from its letter.
    return text.left(end);
}

} // namespace vesk::Graphemes
