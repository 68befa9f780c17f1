/*
 * Feeds dictated text through the cleaner and compares the final string. Text passes through
 * stages: filler words go, spoken corrections are applied, dictionary entries and then snippets
 * are replaced, spoken punctuation becomes marks with tidy spacing, and sentences get capitals.
 * Since a later stage works on the output of an earlier one, most expectations here depend on that
 * order. The language decides which filler, cue and punctuation words are recognised.
 */
#include "cleanup/TextCleaner.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace vesk;

namespace {

// Relies on the default values of the options, which leave all the stages on.
constexpr CleanOptions allOn{};

DictionaryEntry entry(const QString& spoken, const QString& written, bool snippet = false) {
    return DictionaryEntry::make(spoken, written, false, snippet);
}

// The order differs from TextCleaner::clean: the language comes second here, because most tests
// vary it and leave entries and options alone.
QString clean(const QString& text, CleanLanguage language = CleanLanguage::both,
              const QList<DictionaryEntry>& entries = {}, CleanOptions options = allOn) {
    return TextCleaner::clean(text, entries, options, language);
}

struct Case {
    const char* name;
    CleanLanguage language;
    QString input;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class CleanerCases : public testing::TestWithParam<Case> {};

// Runs with no dictionary and all stages on, so even a case about fillers or corrections expects a
// capital at the start.
TEST_P(CleanerCases, CleansAsUsersExpect) {
    const Case& c = GetParam();
    EXPECT_EQ(clean(c.input, c.language), c.expected) << c.name;
}

using L = CleanLanguage;
INSTANTIATE_TEST_SUITE_P(
    Table, CleanerCases,
    testing::Values(
        Case{"blank", L::both, " \n\t \n ", ""},
        Case{"always filler", L::both, "um so I think", "So I think"},
        Case{"fenced filler inside a clause stays", L::both, "I like it", "I like it"},
        Case{"leading and trailing fenced", L::both, "Like, you know, it works, you know.",
             "It works."},
        Case{"fenced filler between commas", L::both, "so, like, we go", "So, we go"},
        Case{"spanish leading fenced", L::spanish, "este, bueno, vamos", "Vamos"},
        Case{"spanish clause", L::spanish, "este libro es bueno", "Este libro es bueno"},
        Case{"ah in english", L::english, "ah I see", "I see"},
        Case{"ah not in both", L::both, "ah I see", "Ah I see"},
        Case{"ah not in spanish", L::spanish, "ah I see", "Ah I see"},
        Case{"filler never inside a word", L::both, "umbrella and uhura", "Umbrella and uhura"},
        Case{"correction replaces as many words", L::both, "meet at five, I mean six",
             "Meet at six"},
        Case{"correction with fewer words before", L::both, "I actually like it", "Like it"},
        Case{"correction of a name", L::both, "send it to Ana, wait, to Marta", "Send it to Marta"},
        Case{"cue at the end drops itself only", L::both, "call me tomorrow, actually",
             "Call me tomorrow,"},
        Case{"more than eight words keep everything before", L::both,
             "one two wait a b c d e f g h i", "One two a b c d e f g h i"},
        Case{"spanish cue", L::spanish, "a las cinco, digo, seis", "A las seis"},
        Case{"english ignores spanish cue", L::english, "a las cinco digo seis",
             "A las cinco digo seis"},
        Case{"six cues: only five corrected", L::both,
             "a wait b wait c wait d wait e wait f wait g", "F wait g"},
        Case{"other touches no words", L::other, "um comma", "Um comma"},
        Case{"english punctuation", L::english, "hello comma world period", "Hello, world."},
        Case{"new line", L::english, "first line new line second line", "First line\nSecond line"},
        Case{"english leaves punto", L::english, "punto", "Punto"},
        Case{"spanish question", L::spanish, "hola coma qué tal signo de interrogación",
             "Hola, qué tal?"},
        Case{"punto y aparte before punto", L::spanish, "uno punto y aparte dos", "Uno\n\nDos"},
        Case{"spoken mark swallows written one", L::english, "done, full stop.", "Done."},
        Case{"run of marks becomes the first", L::both, "really?! yes", "Really? Yes"},
        Case{"digits wait for the letter", L::both, "3 apples. ok", "3 Apples. Ok"},
        Case{"no space after the mark", L::both, "end.next", "End.next"},
        Case{"spacing around brackets and inverted marks", L::both, "¿ qué ( tal ) ? 50 %",
             "¿Qué (tal)? 50%"},
        Case{"at most one empty line", L::both, "a\n\n\n\n b", "A\n\nB"},
        Case{"guards see accented letters", L::both, "ñum émeet", "Ñum émeet"},
        Case{"guards see other scripts", L::both, "дum um中", "Дum um中"},
        Case{"capitals of other scripts", L::both, "ölçü. ßig", "Ölçü. SSig"}),
    [](const testing::TestParamInfo<Case>& info) {
        // Test names may hold only letters, digits and underscores, so "six cues: only five
        // corrected" becomes six_cues__only_five_corrected. Names must still differ after this,
        // since GoogleTest rejects duplicates. The cast matters because isalnum is undefined for
        // negative char values.
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(TextCleaner, WorkedExampleStepByStep) {
    const QString input = "  um, like, the demo works comma right question mark new paragraph "
                          "send it to ana, wait, to marta, you know.  ";
    const QList<DictionaryEntry> marta = {entry("marta", "Marta")};
    // The flags are, in order, fillers, corrections, punctuation and capitals. With all of them
    // off the outer spaces are still trimmed.
    const CleanOptions none{false, false, false, false};

    // Each option adds its stage on top of the previous ones.
    EXPECT_EQ(clean(input, L::both, {}, none),
              "um, like, the demo works comma right question mark new paragraph send it to ana, "
              "wait, to marta, you know.");
    // Removing "um, like" leaves its last comma at the front; that stays until the punctuation
    // stage tidies it away.
    EXPECT_EQ(clean(input, L::both, {}, {true, false, false, false}),
              ", the demo works comma right question mark new paragraph send it to ana, wait, to "
              "marta.");
    // Two words follow "wait", so "to ana" is replaced by "to marta", which the entry passed from
    // here on writes as "Marta".
    EXPECT_EQ(clean(input, L::both, marta, {true, true, false, false}),
              ", the demo works comma right question mark new paragraph send it to Marta.");
    EXPECT_EQ(clean(input, L::both, marta, {true, true, true, false}),
              "the demo works, right?\n\nsend it to Marta.");
    EXPECT_EQ(clean(input, L::both, marta), "The demo works, right?\n\nSend it to Marta.");
}

TEST(TextCleaner, DictionaryMatchesWholePhrasesLongestFirstAndLiterally) {
    // The list order does not matter between phrases of different length: "york" comes before "new
    // york", yet the longer one wins. An entry whose spoken form is only white space is ignored.
    const QList<DictionaryEntry> entries = {
        entry("cat", "dog"),        entry("york", "Yorkshire"),  entry("new york", "NYC"),
        entry("c++", "C++"),        entry("$5", "five dollars"), entry("pay", "$1 \\1 cash"),
        entry("open ai", "OpenAI"), entry(" \t", "never"),
    };
    // Matching ignores case and the written form is used as it stands, so "Cat" becomes "dog".
    // "category" is untouched, as an entry matches whole words only.
    EXPECT_EQ(clean("the category of The Cat.", L::other, entries), "The category of The dog.");
    EXPECT_EQ(clean("new york and york", L::other, entries), "NYC and Yorkshire");
    EXPECT_EQ(clean("I write c++ and cpp", L::other, entries), "I write C++ and cpp");
    // "$5" does not match inside "$50": the character after a match counts too, even when the
    // phrase starts with a symbol.
    EXPECT_EQ(clean("it costs $5 or $50", L::other, entries), "It costs five dollars or $50");
    // "$1" and "\1" come out as plain text, not as references to a match. The capital in "Cash" is
    // from the last stage, which skips ahead to the first letter.
    EXPECT_EQ(clean("pay now", L::other, entries), "$1 \\1 Cash now");
    EXPECT_EQ(clean("Open AI and OPEN AI", L::other, entries), "OpenAI and OpenAI");
    EXPECT_EQ(clean("a.b.c", L::other, {entry("a.b", "x")}), "X.c");
    EXPECT_EQ(clean("aXb", L::other, {entry("a.b", "x")}), "AXb"); // "." is no wildcard
}

TEST(TextCleaner, SnippetsRunAfterPlainEntriesThroughTheLaterStages) {
    const QList<DictionaryEntry> entries = {
        entry("sig", "\nbest   regards comma\n\n\n\nana period\n", true),
        entry("regards", "WRONG"), // plain entries run first: never sees the snippet's text
        entry("ana", "Ana López"), // nor does a plain entry
    };
    // The snippet's own "comma" and "period" become marks, its three spaces shrink to one, its
    // four line breaks become one empty line and the final break is trimmed. "ana" gets its
    // capital from the last stage, not from the dictionary.
    EXPECT_EQ(clean("thanks sig", L::english, entries), "Thanks\nBest regards,\n\nAna.");
}

TEST(TextCleaner, LongerPlainEntryOutputCanBeMatchedByAShorterOne) {
    const QList<DictionaryEntry> entries = {entry("ai", "A.I."), entry("open ai", "open ai corp")};
    // The longer entry runs first and gives "open ai corp"; the shorter one then finds "ai" in
    // that result and gives "open A.I. corp". The full stop before the space makes the last stage
    // capitalise "corp".
    EXPECT_EQ(clean("open ai", L::other, entries), "Open A.I. Corp");
}

TEST(TextCleaner, CorrectionRebuildsTheTextFromWords) {
    // One word follows "wait", so "two" goes. The rest is joined with single spaces, which is why
    // the empty line is lost as well.
    EXPECT_EQ(clean("first\n\nline   two wait three", L::both), "First line three");
}

TEST(TextCleaner, LanguageOfWriteModeTarget) {
    // Codes match exactly, in lower case. Whatever else comes in, including "EN", is treated as
    // other, for which no filler or punctuation words apply.
    EXPECT_EQ(TextCleaner::languageForTarget("en"), L::english);
    EXPECT_EQ(TextCleaner::languageForTarget("es"), L::spanish);
    EXPECT_EQ(TextCleaner::languageForTarget("EN"), L::other);
    EXPECT_EQ(TextCleaner::languageForTarget("pt"), L::other);
}

} // namespace
