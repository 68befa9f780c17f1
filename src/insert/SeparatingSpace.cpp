#include "insert/SeparatingSpace.h"

#include <QList>

namespace vesk::SeparatingSpace {

namespace {

bool isStraightQuote(char32_t c) {
    return c == U'"' || c == U'\'';
}

// Brackets and quotes that open (Unicode's Ps and Pi) and the Spanish inverted marks.
bool opens(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Punctuation_Open || category == QChar::Punctuation_InitialQuote ||
           c == U'¿' || c == U'¡';
}

bool writtenWithoutSpaces(char32_t c) {
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

// Whether the characters before the caret end a word, a number or a closing mark, after which
// a new word needs a space. Invisible format characters (a zero-width space that web editors
// leave in an empty line) are looked through.
bool endsWord(QList<uint> before) {
    while (!before.isEmpty() && QChar::category(before.last()) == QChar::Other_Format)
        before.removeLast();
    if (before.isEmpty())
        return false;
    const char32_t last = before.last();
    if (QChar::isSpace(last) || opens(last) || writtenWithoutSpaces(last))
        return false;
    if (isStraightQuote(last)) {
        // A straight quote opens at the start or after a space or an opener; after a word it
        // closes ("said "hi"" then "and" needs a space).
        if (before.size() < 2)
            return false;
        const char32_t previous = before[before.size() - 2];
        return !(QChar::isSpace(previous) || opens(previous));
    }
    return true;
}

// Whether `c` begins a new word: text that starts with a comma, a full stop, a closing mark or
// a space attaches to what is before it as it is.
bool startsWord(char32_t c) {
    if (writtenWithoutSpaces(c))
        return false;
    return QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Symbol_Currency || opens(c) ||
           isStraightQuote(c);
}

} // namespace

QString applied(const QString& before, const QString& text) {
    if (before.isEmpty() || text.isEmpty())
        return text;
    // Two UTF-16 units hold the first character; four hold the last two.
    const char32_t first = text.left(2).toUcs4().constFirst();
    if (startsWord(first) && endsWord(before.right(4).toUcs4()))
        return QLatin1Char(' ') + text;
    return text;
}

} // namespace vesk::SeparatingSpace
