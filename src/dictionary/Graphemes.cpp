/*
 * Counts and cuts text at grapheme boundaries, so a cut never splits an accented letter or an
 * emoji.
 */
#include "dictionary/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

qsizetype count(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    // toNextBoundary returns -1 past the end, so empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++clusters;
    return clusters;
}

QString prefix(const QString& text, qsizetype limit) {
    if (limit <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // For "abc" and a limit of 2, end moves to 1, then 2.
    for (qsizetype n = 0; n < limit; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace Graphemes
