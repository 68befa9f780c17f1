#include "base/Graphemes.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

TEST(Graphemes, CountsAndCutsWhatTheUserSeesAsOneCharacter) {
    const struct {
        QString text;
        qsizetype count;
        QString firstTwo;
    } cases[] = {
        {"", 0, ""},
        {"abc", 3, "ab"},
        {"a\r\nb", 3, "a\r\n"},              // CR LF is one character
        {"e\u0301te\u0301", 3, "e\u0301t"},  // accents written as combining marks
        {"👍🏽👍", 2, "👍🏽👍"}, // emoji with a skin tone
        {"🇪🇸🇨🇴x", 3, "🇪🇸🇨🇴"},                // flags
        {"ñandú", 5, "ña"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Graphemes::count(c.text), c.count) << c.text.toStdString();
        EXPECT_EQ(Graphemes::prefix(c.text, 2), c.firstTwo) << c.text.toStdString();
    }
    EXPECT_EQ(Graphemes::prefix("abc", 0), "");
    EXPECT_EQ(Graphemes::prefix("abc", 10), "abc");
}

} // namespace
