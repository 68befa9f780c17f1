/*
 * Reduces the many spellings of a language to one lower-case code and turns codes back into names
 * for display. Detection passes through three steps: the text must be long enough, the best guess
 * probable enough, and its code must survive the same reduction. The only static data is constant
 * once built.
 */
#include "stt/Languages.h"

#include "base/Graphemes.h"
#include "stt/LocaleNames.h"

#include <QLocale>
#include <QRegularExpression>

namespace vesk::Languages {

namespace {

constexpr int kMinimumDetectLength = 12;

struct Named {
    const char* key;
    const char* value;
};

// Whole-string aliases: English language names as some engines report them.
constexpr Named kAliases[] = {
    {"english", "en"}, {"spanish", "es"}, {"portuguese", "pt"},
    {"french", "fr"},  {"italian", "it"}, {"german", "de"},
};

} // namespace

const QStringList& all() {
    static const QStringList codes = {"es", "en", "pt", "fr", "it", "de"};
    return codes;
}

std::optional<QString> primarySubtag(const std::optional<QString>& identifier) {
    if (!identifier)
        return std::nullopt;
    const QString lowered = identifier->toLower();
    if (lowered.isEmpty())
        return std::nullopt;
    // Only a whole string matches an alias: "English" becomes "en", but "english_us" falls through
    // to the split and comes back as "english".
    for (const Named& alias : kAliases) {
        if (lowered == QLatin1String(alias.key))
            return QString::fromLatin1(alias.value);
    }
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    // Skipping empty pieces lets "_en" give "en", while "-" alone leaves no piece and gives
    // nothing.
    const QStringList pieces = lowered.split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString& first = pieces.first();
    if (first == QLatin1String("mixed") || first == QLatin1String("auto"))
        return std::nullopt;
    return first;
}

std::optional<QString> confidentLanguage(const std::vector<Hypothesis>& hypotheses) {
    const Hypothesis* best = nullptr;
    for (const Hypothesis& h : hypotheses) {
        // A later guess replaces the kept one only when strictly more probable.
        if (!best || h.probability > best->probability)
            best = &h;
    }
    // Exactly 0.65 passes; an empty list leaves `best` null and gives nothing.
    if (!best || best->probability < kMinimumProbability)
        return std::nullopt;
    return primarySubtag(best->language);
}

std::optional<QString> detect(const LanguageDetector& detector, const QString& text) {
    const QString trimmed = text.trimmed();
    if (Graphemes::count(trimmed) < kMinimumDetectLength)
        return std::nullopt;
    return confidentLanguage(detector.hypotheses(trimmed));
}

QString nameInText(const QString& code) {
    const QString name = LocaleNames::displayName(code);
    // LocaleNames hands an unknown code back unchanged, so equality marks that case: "xx" is shown
    // as "XX".
    return name == code ? code.toUpper() : name;
}

QString displayName(const QString& code) {
    const QString name = LocaleNames::listName(code);
    return name == code ? code.toUpper() : name;
}

} // namespace vesk::Languages
