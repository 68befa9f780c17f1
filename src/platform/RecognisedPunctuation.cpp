#include "platform/RecognisedPunctuation.h"

#include "platform/LocaleIdentifier.h"

#include <QRegularExpression>

namespace vesk::RecognisedPunctuation {

namespace {

// "i" as a word of its own or before the endings of its contractions, never inside a word
// ("it", "mini"), as some other contraction's start or as an abbreviation's letter ("i.e.").
const QRegularExpression& pronoun() {
    static const QRegularExpression expression(QStringLiteral(
        "(?<![\\p{L}\\p{N}'’.])i(?=(?:['’](?:m|ll|ve|d))?(?![\\p{L}\\p{N}'’]|\\.\\p{L}))"));
    return expression;
}

bool endsInMark(const QString& text) {
    // Marks that end a sentence or a clause; an apostrophe ("the players'") is part of a word.
    static const QString marks = QStringLiteral(".!?…;:,。！？");
    return !text.isEmpty() && marks.contains(text.back());
}

QString withCapitalPronoun(QString text, const QString& canonicalLocale) {
    if (LocaleIdentifier::language(canonicalLocale) != QLatin1String("en"))
        return text;
    return text.replace(pronoun(), QStringLiteral("I"));
}

QString withFullStop(QString text) {
    text = text.trimmed();
    if (!text.isEmpty() && !endsInMark(text))
        text += '.';
    return text;
}

} // namespace

QString punctuated(const QString& text, const QString& canonicalLocale) {
    return withFullStop(withCapitalPronoun(text, canonicalLocale));
}

SpeechRecognitionResult punctuated(SpeechRecognitionResult result, const QString& canonicalLocale) {
    result.formattedString = punctuated(result.formattedString, canonicalLocale);
    qsizetype last = -1;
    for (qsizetype i = 0; i < result.segments.size(); ++i) {
        SpeechSegment& segment = result.segments[i];
        segment.text = withCapitalPronoun(segment.text, canonicalLocale).trimmed();
        if (!segment.text.isEmpty())
            last = i;
    }
    if (last >= 0)
        result.segments[last].text = withFullStop(result.segments[last].text);
    return result;
}

} // namespace vesk::RecognisedPunctuation
