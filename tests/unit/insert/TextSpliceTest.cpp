/*
 * Checks splice, which replaces a selection in a string and returns the new text with the caret
 * position after the insert, and the set of class names that mark an empty editor.
 */
#include "insert/TextSplice.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

using TextSplice::notFound;

// Positions count UTF-16 units, so an emoji put in at 1 leaves the caret at 3. A location that is
// negative, notFound or past the end means the end. A length that is negative, notFound or too
// long reaches to the end: 8 and 10 in 11 units replace the last 3.
TEST(TextSplice, ReplacesTheClampedSelectionAndPutsTheCaretAfterTheInsert) {
    const struct {
        QString base;
        qsizetype location, length;
        QString insert;
        QString text;
        qsizetype caret;
    } cases[] = {
        {"Hello world", 5, 0, ", dear", "Hello, dear world", 11},
        {"Hello world", 6, 5, "there", "Hello there", 11},
        {"", 0, 0, "abc", "abc", 3},
        {"Hello world", 50, 3, "!", "Hello world!", 12},
        {"Hello world", 8, 10, "!", "Hello wo!", 9},
        {"Hello world", notFound, 0, "!", "Hello world!", 12},
        {"Hello world", -1, 2, "!", "Hello world!", 12},
        {"Hello world", 6, -1, "you", "Hello you", 9},
        {"Hello world", 6, notFound, "you", "Hello you", 9},
        {"ab", 1, 0, "😀", "a😀b", 3},
        {"a😀b", 1, 2, "", "ab", 1},
    };
    for (const auto& c : cases) {
        const auto result = TextSplice::splice(c.base, {c.location, c.length}, c.insert);
        EXPECT_EQ(result.text, c.text) << c.base.toStdString() << " @" << c.location;
        EXPECT_EQ(result.caret, c.caret) << c.base.toStdString() << " @" << c.location;
    }
}

TEST(TextSplice, KnowsTheEmptyEditorClasses) {
    EXPECT_EQ(TextSplice::emptyEditorClasses(),
              QSet<QString>({"is-editor-empty", "is-empty", "ql-blank"}));
}

} // namespace
