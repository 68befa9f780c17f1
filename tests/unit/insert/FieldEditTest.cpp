/*
 * These tests cover the arithmetic behind putting text into another program's field. The first
 * group builds snapshots of a field and checks the planned edit: what to delete, where to insert,
 * where the caret ends up and what the field should then hold. The same snapshots show which
 * characters before that place are to be looked at. The rest checks the conversion between UTF-16
 * units and code points, and how text is split into batches when it has to be typed with a limited
 * number of spare keys.
 */
#include "insert/FieldEdit.h"
#include "insert/TextOffsets.h"
#include "insert/TypingPlan.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// The character count defaults to the true length in the chosen unit, so a row has to override it
// to describe a field that reports something else. A negative caret stands for an unknown one.
FieldSnapshot field(const QString& value, qsizetype caret,
                    OffsetUnit unit = OffsetUnit::codePoints) {
    FieldSnapshot f;
    f.value = value;
    f.caret = caret;
    f.unit = unit;
    f.characterCount = TextOffsets::length(value, unit);
    return f;
}

// The ends are stored as given, even when start is larger than end, so that backwards selections
// reach the code under test unsorted.
FieldSnapshot selected(FieldSnapshot f, qsizetype start, qsizetype end) {
    f.selection = FieldSnapshot::Range{start, end};
    return f;
}

FieldSnapshot withPlaceholder(FieldSnapshot f, const QString& placeholder) {
    f.placeholder = placeholder;
    return f;
}

FieldSnapshot withClasses(FieldSnapshot f, const QStringList& own,
                          std::optional<QStringList> child = std::nullopt) {
    f.classes = own;
    f.onlyChildClasses = child;
    return f;
}

FieldSnapshot counting(FieldSnapshot f, std::optional<qsizetype> count) {
    f.characterCount = count;
    return f;
}

// Apart from the flag, the value is emptied, so the plan can rely only on the offsets; the caret
// and selection keep the numbers they were given.
FieldSnapshot notPlain(FieldSnapshot f) {
    f.plainText = false;
    f.value.clear();
    return f;
}

} // namespace

TEST(FieldEdit, PlansTheSmallestEditInTheFieldsOwnUnit) {
    constexpr auto utf16 = OffsetUnit::utf16;
    // Offsets are in the field's own unit. Replacing 6 to 11 of "Hello world" with "there" leaves
    // the caret at 6 + 5 = 11. Text that merely looks like content is deleted whole: a placeholder
    // equal to the value apart from outer white space, a class that marks the field empty, or a
    // reported count of zero. Removing "Search…" therefore covers 0 to 7, and "hola" leaves the
    // caret at 4.
    const struct {
        const char* name;
        FieldSnapshot field;
        QString text;
        qsizetype deleteStart, deleteEnd, caretAfter;
        std::optional<QString> expected;
    } cases[] = {
        {"at the caret", field("Hello world", 5), ", dear", 5, 5, 11, "Hello, dear world"},
        {"a selection is replaced", selected(field("Hello world", 11), 6, 11), "there", 6, 11, 11,
         "Hello there"},
        {"a backwards selection", selected(field("Hello world", 6), 11, 6), "there", 6, 11, 11,
         "Hello there"},
        {"empty field", field("", 0), "hola", 0, 0, 4, "hola"},
        {"unknown caret: the end", field("Hello", -1), "!", 5, 5, 6, "Hello!"},
        {"caret past the end: the end", field("Hello", 9), "!", 5, 5, 6, "Hello!"},
        {"placeholder as the value", withPlaceholder(field("Search…", 7), "  Search…\n"), "hola", 0,
         7, 4, "hola"},
        {"an empty placeholder proves nothing", withPlaceholder(field("Search", 6), ""), "!", 6, 6,
         7, "Search!"},
        {"a value that only resembles the placeholder",
         withPlaceholder(field("Search more", 11), "Search"), "!", 11, 11, 12, "Search more!"},
        {"marked empty", withClasses(field("Write here…", 0), {"editor", "ql-blank"}), "hola", 0,
         11, 4, "hola"},
        {"only child marked empty",
         withClasses(field("Type", 0), {"editor"}, QStringList{"is-editor-empty"}), "hola", 0, 4, 4,
         "hola"},
        {"no characters reported", counting(field("Message", 0), 0), "hola", 0, 7, 4, "hola"},
        {"character count unknown", counting(field("Hi", 2), std::nullopt), "!", 2, 2, 3, "Hi!"},
        // An emoji is one code point but two UTF-16 units.
        {"after an emoji, code points", field("a😀b", 2), "中", 2, 2, 3, "a😀中b"},
        {"after an emoji, UTF-16", field("a😀b", 3, utf16), "中", 3, 3, 4, "a😀中b"},
        {"emoji inserted, code points", field("ab", 1), "😀", 1, 1, 2, "a😀b"},
        {"emoji inserted, UTF-16", field("ab", 1, utf16), "😀", 1, 1, 3, "a😀b"},
        {"selected emoji replaced", selected(field("¿Qué 😀 tal?", 0), 5, 6), "bien", 5, 6, 9,
         "¿Qué bien tal?"},
        {"selected emoji replaced, UTF-16", selected(field("¿Qué 😀 tal?", 0, utf16), 5, 7), "bien",
         5, 7, 9, "¿Qué bien tal?"},
        {"not a plain field: the selection", notPlain(selected(field("x", 0), 3, 8)), "ñ😀", 3, 8, 5,
         std::nullopt},
        {"not a plain field: the caret", notPlain(field("x", 4, utf16)), "ñ😀", 4, 4, 7,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto edit = FieldEdit::plan(c.field, c.text);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->deleteStart, c.deleteStart);
        EXPECT_EQ(edit->deleteEnd, c.deleteEnd);
        // Insertion is at the start of the deleted range, an offset that the deletion does not
        // shift.
        EXPECT_EQ(edit->insertAt, c.deleteStart);
        EXPECT_EQ(edit->text, c.text);
        EXPECT_EQ(edit->caretAfter, c.caretAfter);
        // For a field that is not plain there is no value to predict from, so the expected text is
        // absent and not an empty string.
        EXPECT_EQ(edit->expectedValue, c.expected);
    }
}

TEST(FieldEdit, NowhereToWriteWithoutACaretOutsideAPlainField) {
    // In a plain field an unknown caret falls back to the end of the value; here there is no value
    // to measure, and no selection either, so no plan is made.
    EXPECT_FALSE(FieldEdit::plan(notPlain(field("", -1)), "hola"));
}

// Where the characters are that decide whether a separating space goes in front: just before
// the place the text goes, in the field's own unit.
TEST(FieldEdit, FindsTheCharactersBeforeThePlaceTheTextGoes) {
    constexpr auto utf16 = OffsetUnit::utf16;
    using Range = std::pair<qsizetype, qsizetype>;
    // The range holds up to four units and ends where the text would go: caret 5 gives 1 to 5,
    // caret 1 gives 0 to 1. With nothing in front there is no range, and a field showing just its
    // placeholder counts as empty even when its caret is at 7. A backwards selection from 9 to 2
    // starts at 2, hence 0 to 2.
    const struct {
        const char* name;
        FieldSnapshot field;
        std::optional<Range> before;
    } cases[] = {
        {"before the caret", field("Hello world", 5), Range{1, 5}},
        {"the caret near the start", field("Hi there", 1), Range{0, 1}},
        {"the caret at the start", field("Hello", 0), std::nullopt},
        {"before the selection", selected(field("Hello world", 11), 6, 11), Range{2, 6}},
        {"before a backwards selection", selected(field("Hello world", 6), 11, 6), Range{2, 6}},
        {"a selection from the start", selected(field("Hello world", 5), 0, 5), std::nullopt},
        {"unknown caret: before the end", field("Hello", -1), Range{1, 5}},
        {"caret past the end: before the end", field("Hello", 9), Range{1, 5}},
        {"an emoji in UTF-16", field("ab😀", 4, utf16), Range{0, 4}},
        {"an empty field", field("", 0), std::nullopt},
        {"only the placeholder", withPlaceholder(field("Search…", 7), "Search…"), std::nullopt},
        {"marked empty", withClasses(field("Write here…", 11), {"ql-blank"}), std::nullopt},
        {"no characters reported", counting(field("Message", 7), 0), std::nullopt},
        {"not a plain field: the caret", notPlain(field("x", 7)), Range{3, 7}},
        {"not a plain field: the selection", notPlain(selected(field("x", 0), 9, 2)), Range{0, 2}},
        {"not a plain field without a caret", notPlain(field("x", -1)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FieldSnapshot::Range> range = FieldEdit::rangeBefore(c.field);
        // Stopping on a mismatch makes it certain that the expected range exists when it is read
        // below.
        ASSERT_EQ(range.has_value(), c.before.has_value());
        if (range) {
            EXPECT_EQ(Range(range->start, range->end), *c.before);
        }
    }
}

TEST(TextOffsets, ConvertsBetweenUtf16AndCodePoints) {
    // The two emoji take two UTF-16 units apiece and the other three characters one, which gives 7
    // units for 5 code points.
    const QString text = QStringLiteral("a😀b中😀");
    constexpr auto points = OffsetUnit::codePoints;
    EXPECT_EQ(TextOffsets::length(text, points), 5);
    EXPECT_EQ(TextOffsets::length(text, OffsetUnit::utf16), 7);
    // The pairs match by index and leave out 2 and 6, which fall inside an emoji. Offset 9 is two
    // past the 7 units, so it maps to 5 + 2 = 7.
    const qsizetype utf16[] = {0, 1, 3, 4, 5, 7, 9};
    const qsizetype codePoints[] = {0, 1, 2, 3, 4, 5, 7}; // past the end by the same amount
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(TextOffsets::fromUtf16(text, utf16[i], points), codePoints[i]);
        EXPECT_EQ(TextOffsets::toUtf16(text, codePoints[i], points), utf16[i]);
        EXPECT_EQ(TextOffsets::toUtf16(text, utf16[i], OffsetUnit::utf16), utf16[i]);
    }
    // A negative offset stays as it is, so an unknown caret is still recognisable after
    // conversion.
    EXPECT_EQ(TextOffsets::fromUtf16(text, -1, points), -1);
}

TEST(TypingPlan, BatchesAtMostTheSpareKeysOfDifferentCharactersAndPressesReturnBetweenLines) {
    // Going through UCS-4 turns an emoji into one entry; walking the QString itself would give its
    // two surrogates.
    auto chars = [](const QString& s) {
        std::vector<char32_t> out;
        for (uint c : s.toUcs4())
            out.push_back(char32_t(c));
        return out;
    };
    // A batch with the flag set is one press of Return and carries no characters.
    const TypingBatch ret{true, {}};
    // The limit is on different characters, not on length. With three keys "abcabd" fills them
    // with a, b and c, types a and b again for free, and needs a new batch at d. A line break ends
    // the batch, and an empty line adds no empty batch between two Returns.
    const struct {
        const char* name;
        QString text;
        int spare;
        std::vector<TypingBatch> batches;
    } cases[] = {
        {"one batch", "hola", 18, {{false, chars("hola")}}},
        {"repeats share a key", "aaaabbbb", 2, {{false, chars("aaaabbbb")}}},
        {"a new character past the keys starts a batch",
         "abcabd",
         3,
         {{false, chars("abcab")}, {false, chars("d")}}},
        {"two lines",
         "línea uno\nlínea dos",
         18,
         {{false, chars("línea uno")}, ret, {false, chars("línea dos")}}},
        {"empty lines are just Return",
         "a\n\nb\n",
         18,
         {{false, chars("a")}, ret, ret, {false, chars("b")}, ret}},
        {"emoji and CJK are one character each", "😀中😀", 2, {{false, chars("😀中😀")}}},
        {"nothing", "", 18, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TypingPlan::batches(c.text, c.spare), c.batches);
    }

    // Forty different characters on eighteen keys: 18, 18 and 4.
    QString forty;
    for (int i = 0; i < 40; ++i)
        forty += QChar(0x3b1 + i); // Greek and beyond
    const auto batches = TypingPlan::batches(forty, 18);
    // The count is asserted because batches[2] is read just below.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(TypingPlan::spareCharacters(batches[0]).size(), 18u);
    EXPECT_EQ(TypingPlan::spareCharacters(batches[2]).size(), 4u);
    // With no spare key and no keys of the layout's own, nothing can be typed, so the plan is
    // empty although the text is not.
    EXPECT_TRUE(TypingPlan::batches("abc", 0).empty());
    // Repeats are dropped and the order of first appearance is kept.
    EXPECT_EQ(TypingPlan::spareCharacters({false, chars("abcab")}), chars("abc"));
}

TEST(TypingPlan, CharactersOnTheLayoutsOwnKeysNeedNoSpareKey) {
    auto chars = [](const QString& s) {
        std::vector<char32_t> out;
        for (uint c : s.toUcs4())
            out.push_back(char32_t(c));
        return out;
    };
    // A US layout without modifiers: lower-case letters and the space.
    const TypingPlan::OwnKey us = [](char32_t c) { return (c >= 'a' && c <= 'z') || c == ' '; };
    const QString text = "el Ñandú corre";
    // Just Ñ and ú need a spare key here. Two keys hold both, so the text stays in one batch; with
    // one key the split comes right before ú, and the plain letters around it go along with either
    // batch.
    EXPECT_EQ(TypingPlan::batches(text, 2, us), (std::vector<TypingBatch>{{false, chars(text)}}));
    EXPECT_EQ(TypingPlan::spareCharacters({false, chars(text)}, us), chars("Ñú"));
    EXPECT_EQ(TypingPlan::batches(text, 1, us),
              (std::vector<TypingBatch>{{false, chars("el Ñand")}, {false, chars("ú corre")}}));
    EXPECT_TRUE(TypingPlan::spareCharacters({false, chars("plain words")}, us).empty());
}
