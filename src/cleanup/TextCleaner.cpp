#include "cleanup/TextCleaner.h"

#include "cleanup/RegexCache.h"
#include "base/Graphemes.h"
#include "dictionary/Trim.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vesk::TextCleaner {

namespace {

// A phrase never matches inside a longer word: it may not touch a letter, a digit or "_".
const QString wordStart = QStringLiteral("(?<![\\p{L}\\p{N}_])");
const QString wordEnd = QStringLiteral("(?![\\p{L}\\p{N}_])");

struct PunctuationRow {
    QString spoken;
    QString written;
};

struct Replacement {
    QString pattern;
    QString text; // inserted literally
};

// The patterns of one language, built once from its word tables. An empty pattern means the
// language has no such rule.
struct LanguageRules {
    QString alwaysFillers;          // removed wherever they stand as whole words
    QString leadingFenced;          // fenced fillers followed by a comma at the start
    QString trailingFenced;         // fenced fillers after a comma, before a mark or the end
    QString cues;                   // self-correction cues
    QList<Replacement> punctuation; // one per spoken punctuation row, in table order
};

// Sorts `items` by `length`, longest first, keeping the given order among equals. Each length is
// computed once.
template <typename T, typename Length> QList<T> longestFirst(const QList<T>& items, Length length) {
    QList<std::pair<qsizetype, qsizetype>> order; // (length, index)
    order.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        order.append({length(items[i]), i});
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const auto& [len, index] : order)
        sorted.append(items[index]);
    return sorted;
}

// Order matters: the longer phrases starting with "punto" go before the bare "punto".
const QList<PunctuationRow>& allPunctuation() {
    static const QList<PunctuationRow> rows = {
        {"new paragraph", "\n\n"},
        {"nuevo parrafo", "\n\n"},
        {"nuevo párrafo", "\n\n"},
        {"punto y aparte", "\n\n"},
        {"punto y seguido", "."},
        {"signo de interrogacion", "?"},
        {"signo de interrogación", "?"},
        {"signo de exclamacion", "!"},
        {"signo de exclamación", "!"},
        {"question mark", "?"},
        {"exclamation mark", "!"},
        {"nueva linea", "\n"},
        {"nueva línea", "\n"},
        {"full stop", "."},
        {"new line", "\n"},
        {"comma", ","},
        {"period", "."},
        {"punto", "."},
        {"coma", ","},
    };
    return rows;
}

QList<PunctuationRow> punctuationRows(bool english) {
    static const QStringList englishWords = {"new paragraph", "question mark", "exclamation mark",
                                             "new line",      "full stop",     "comma",
                                             "period"};
    QList<PunctuationRow> rows;
    for (const PunctuationRow& row : allPunctuation()) {
        if (englishWords.contains(row.spoken) == english)
            rows.append(row);
    }
    return rows;
}

// Longest phrase first (in user-perceived characters, stored order among equals), each escaped,
// joined as alternatives: "you know" is tried before anything shorter that starts the same way.
QString alternation(const QStringList& list) {
    QStringList phrases = longestFirst(list, Graphemes::count);
    for (QString& phrase : phrases)
        phrase = QRegularExpression::escape(phrase);
    return phrases.join(u'|');
}

// Always-fillers, fenced fillers, self-correction cues and spoken punctuation rows.
LanguageRules makeRules(const QStringList& always, const QStringList& fenced,
                        const QStringList& cues, const QList<PunctuationRow>& rows) {
    LanguageRules rules;
    if (!always.isEmpty())
        rules.alwaysFillers = wordStart + "(?:" + alternation(always) + ")" + wordEnd;
    if (!fenced.isEmpty()) {
        const QString phrases = "(?:" + alternation(fenced) + ")" + wordEnd;
        rules.leadingFenced = "^[ \\t]*" + phrases + "[ \\t]*,[ \\t]*";
        rules.trailingFenced = "[ \\t]*,[ \\t]*" + phrases + "[ \\t]*(?=[,\\.!\\?;:]|$)";
    }
    if (!cues.isEmpty())
        rules.cues = wordStart + "(?:" + alternation(cues) + ")" + wordEnd;
    for (const PunctuationRow& row : rows) {
        rules.punctuation.append({"(?:[ \\t]*[,;:])?[ \\t]*" + wordStart +
                                      QRegularExpression::escape(row.spoken) + wordEnd +
                                      "(?:[ \\t]*[,;:.])?",
                                  row.written});
    }
    return rules;
}

const LanguageRules& rulesFor(CleanLanguage language) {
    static const LanguageRules both = makeRules(
        {"o sea", "um", "uh", "eh", "erm"},
        {"you know", "kind of", "sort of", "la verdad", "este", "bueno", "tipo", "like", "pues"},
        {"mejor dicho", "o mejor", "i mean", "actually", "wait", "digo"}, allPunctuation());
    static const LanguageRules english =
        makeRules({"um", "uh", "erm", "ah"}, {"you know", "kind of", "sort of", "like"},
                  {"i mean", "actually", "wait"}, punctuationRows(true));
    static const LanguageRules spanish =
        makeRules({"o sea", "eh"}, {"este", "bueno", "tipo", "la verdad", "pues"},
                  {"mejor dicho", "o mejor", "digo"}, punctuationRows(false));
    static const LanguageRules other;
    switch (language) {
    case CleanLanguage::both:
        return both;
    case CleanLanguage::english:
        return english;
    case CleanLanguage::spanish:
        return spanish;
    case CleanLanguage::other:
        break;
    }
    return other;
}

// Replaces every match of `pattern` in one pass over `text`. The replacement is built by `make`
// from the match and inserted literally. An invalid pattern leaves the text as it is.
template <typename Make>
QString replaceEach(const QString& text, const QString& pattern, Make make) {
    const QRegularExpression regex = RegexCache::get(pattern);
    if (!regex.isValid())
        return text;
    QRegularExpressionMatchIterator matches = regex.globalMatch(text);
    if (!matches.hasNext())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += make(match);
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString replaceAll(const QString& text, const QString& pattern, const QString& replacement) {
    return replaceEach(text, pattern, [&](const QRegularExpressionMatch&) { return replacement; });
}

// "$1" of the cleanup rules: the replacement is the first capture group.
QString replaceByGroup(const QString& text, const QString& pattern) {
    return replaceEach(text, pattern,
                       [](const QRegularExpressionMatch& m) { return m.captured(1); });
}

bool isHorizontalSpace(char32_t c) {
    return c == u' ' || c == u'\t';
}

// The text split at spaces, tabs and line feeds; punctuation stays on its word.
QList<QStringView> words(QStringView text) {
    QList<QStringView> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n') {
            if (i > start)
                result.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

QString stripFillers(QString text, const LanguageRules& rules) {
    if (!rules.alwaysFillers.isEmpty())
        text = replaceAll(text, rules.alwaysFillers, QStringLiteral(" "));
    if (rules.leadingFenced.isEmpty())
        return text;
    // One filler after the other: "Like, you know, it works" loses both.
    while (!text.isEmpty()) {
        const QString next = replaceAll(text, rules.leadingFenced, QString());
        if (next == text)
            break;
        text = next;
    }
    return replaceAll(text, rules.trailingFenced, QString());
}

// Punctuation (any Unicode punctuation class), spaces and tabs at the start of `text`.
qsizetype leadingPunctuationLength(QStringView text) {
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (!isHorizontalSpace(c) && !QChar::isPunct(c))
            break;
        i += width;
    }
    return i;
}

// One self-correction: the words after the first cue replace as many words before it.
std::optional<QString> backtrackOnce(const QString& text, const LanguageRules& rules) {
    const QRegularExpression cue = RegexCache::get(rules.cues);
    const QRegularExpressionMatch match =
        cue.isValid() ? cue.match(text) : QRegularExpressionMatch();
    if (!match.hasMatch())
        return std::nullopt;

    QStringView after = QStringView(text).mid(match.capturedEnd());
    after = after.mid(leadingPunctuationLength(after));
    const QList<QStringView> correction = words(after);
    QList<QStringView> kept = words(QStringView(text).left(match.capturedStart()));
    if (!correction.isEmpty() && correction.size() <= 8)
        kept.resize(std::max<qsizetype>(0, kept.size() - correction.size()));
    kept.append(correction);
    QString joined;
    joined.reserve(text.size());
    for (QStringView word : kept) {
        if (!joined.isEmpty())
            joined += u' ';
        joined += word;
    }
    return joined;
}

QString applyReplacements(QString text, QList<DictionaryEntry> entries) {
    entries.removeIf(
        [](const DictionaryEntry& entry) { return trimSpacesAndTabs(entry.spoken).isEmpty(); });
    entries =
        longestFirst(entries, [](const DictionaryEntry& e) { return Graphemes::count(e.spoken); });
    for (const DictionaryEntry& entry : entries) {
        const QString spoken = QRegularExpression::escape(trimSpacesAndTabs(entry.spoken));
        text = replaceAll(text, wordStart + spoken + wordEnd, entry.written);
    }
    return text;
}

QString tidyPunctuation(QString text) {
    text = replaceByGroup(text, QStringLiteral(",[ \\t]*([\\.!\\?;:])"));
    text = replaceByGroup(text, QStringLiteral("([\\.!\\?])[ \\t]*[\\.!\\?]+"));
    text = replaceAll(text, QStringLiteral(",[ \\t]*,+"), QStringLiteral(","));
    return replaceByGroup(text, QStringLiteral("(^|\\n)[ \\t]*[,;:\\.]+[ \\t]*"));
}

QString applySpokenPunctuation(QString text, const LanguageRules& rules) {
    if (rules.punctuation.isEmpty())
        return text;
    for (const Replacement& row : rules.punctuation)
        text = replaceAll(text, row.pattern, row.text);
    return tidyPunctuation(text);
}

QString normalizeSpacing(QString text) {
    text = replaceAll(text, QStringLiteral("[ \\t]+"), QStringLiteral(" "));
    text = replaceAll(text, QStringLiteral(" *\\n *"), QStringLiteral("\n"));
    text = replaceAll(text, QStringLiteral("\\n{3,}"), QStringLiteral("\n\n"));
    text = replaceByGroup(text, QStringLiteral(" +([,\\.\\?!;:%\\)\\]])"));
    text = replaceByGroup(text, QStringLiteral("([¿¡\\(\\[]) +"));
    return text.trimmed();
}

char32_t firstCodePoint(QStringView cluster) {
    if (cluster.size() >= 2 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate())
        return QChar::surrogateToUcs4(cluster[0], cluster[1]);
    return cluster.isEmpty() ? 0 : cluster[0].unicode();
}

// Upper-cases the first letter of the text, of every line and of every sentence that follows a
// ". ", "? " or "! ". Characters that are not letters in between do not cancel it.
QString capitalizeSentences(const QString& text) {
    QString result;
    result.reserve(text.size());
    bool capitalizeNext = true;
    bool afterMark = false;
    auto visit = [&](QStringView character) {
        const char32_t c = firstCodePoint(character);
        if (capitalizeNext && QChar::isLetter(c)) {
            result += character.toString().toUpper();
            capitalizeNext = false;
            afterMark = false;
            return;
        }
        result += character;
        if (character == u"." || character == u"?" || character == u"!") {
            afterMark = true;
        } else if (character == u"\n") {
            capitalizeNext = true;
            afterMark = false;
        } else if (afterMark && character == u" ") {
            capitalizeNext = true;
            afterMark = false;
        } else {
            afterMark = afterMark && QChar::isSpace(c);
        }
    };

    if (Graphemes::isOneUnitPerCharacter(text)) {
        for (qsizetype i = 0; i < text.size(); ++i)
            visit(QStringView(text).mid(i, 1));
        return result;
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        visit(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

} // namespace

QString clean(const QString& text, const QList<DictionaryEntry>& entries,
              const CleanOptions& options, CleanLanguage language) {
    QString result = text.trimmed();
    if (result.isEmpty())
        return QString();
    const LanguageRules& rules = rulesFor(language);

    if (options.removeFillers)
        result = stripFillers(result, rules);
    if (options.applyBacktrack && !rules.cues.isEmpty()) {
        for (int pass = 0; pass < 5; ++pass) {
            const std::optional<QString> corrected = backtrackOnce(result, rules);
            if (!corrected)
                break;
            result = *corrected;
        }
    }

    QList<DictionaryEntry> plain;
    QList<DictionaryEntry> snippets;
    for (const DictionaryEntry& entry : entries)
        (entry.isSnippet ? snippets : plain).append(entry);
    result = applyReplacements(result, plain);
    result = applyReplacements(result, snippets);

    if (options.spokenPunctuation)
        result = applySpokenPunctuation(result, rules);
    result = normalizeSpacing(result);
    if (options.capitalize)
        result = capitalizeSentences(result);
    return result;
}

CleanLanguage languageForTarget(const QString& languageCode) {
    if (languageCode == u"en")
        return CleanLanguage::english;
    if (languageCode == u"es")
        return CleanLanguage::spanish;
    return CleanLanguage::other;
}

} // namespace vesk::TextCleaner
