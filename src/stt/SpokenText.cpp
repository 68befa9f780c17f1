/*
 * Strips sound and music notes from a transcript with patterns applied in order, then returns an
 * empty string if what remains holds no words.
 */
#include "stt/SpokenText.h"

#include <QRegularExpression>

#include <algorithm>

namespace vesk::SpokenText {

namespace {

QRegularExpression pattern(const char* source) {
    return QRegularExpression(QString::fromUtf8(source),
                              QRegularExpression::UseUnicodePropertiesOption);
}

// A letter, mark or number of any script.
bool hasAlphanumeric(const QString& text) {
    // Whole code points are tested, because a letter outside the basic plane is two surrogates in
    // a QString.
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.begin(), codePoints.end(), [](uint c) {
        return QChar::isLetterOrNumber(char32_t(c)) || QChar::isMark(char32_t(c));
    });
}

} // namespace

QString from(const QString& text) {
    // Each note becomes one space, so the words on either side stay apart.
    static const QRegularExpression notes[] = {
        pattern(R"(\*[^*\n]{1,40}\*)"),
        pattern(R"(\[[^\]\n]{1,40}\])"),
        pattern("♪[^♪\\n]*♪?"),
    };
    // Anchored at both ends, so it needs the trimmed text: "(laughs)." is dropped, "(laughs) yes"
    // is kept whole.
    static const QRegularExpression remarkOnly = pattern(R"(^\([^)\n]{1,40}\)[.!?]?$)");
    static const QRegularExpression spaceRuns = pattern(R"([ \t]{2,})");

    QString result = text;
    for (const QRegularExpression& note : notes)
        result.replace(note, QStringLiteral(" "));
    result = result.trimmed();
    if (remarkOnly.match(result).hasMatch() || !hasAlphanumeric(result))
        return QString();
    // "a [noise] b" has three spaces by now and becomes "a b".
    return result.replace(spaceRuns, QStringLiteral(" "));
}

} // namespace vesk::SpokenText
