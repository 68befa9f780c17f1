/*
 * Runs SpokenText::from over a table of raw and expected strings to check that sound notes and
 * music marks are cut, runs of spaces shrink, and text without letters or digits comes back empty.
 */
#include "stt/SpokenText.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

TEST(SpokenText, RemovesNoiseAndReportsSilenceAsEmpty) {
    // The last rows pin the limits: 41 characters between asterisks stay, a starred passage that
    // crosses a newline stays, and a blank line survives.
    const struct {
        QString raw;
        QString spoken;
    } cases[] = {
        {"Hello *laughs* world", "Hello world"},
        {"Hello [coughs]\tworld", "Hello world"},
        {"la la ♪ tune ♪ done", "la la done"},
        {"before ♪ to the end of the line\nnext line", "before \nnext line"},
        {"[BLANK_AUDIO]", ""},
        {"(music)", ""},
        {" (Applause). ", ""},
        {"♪ ♪ ♪", ""},
        {"...", ""},
        {"¿?", ""},
        {"*", ""},
        {"42", "42"},
        {"家", "家"},
        {"I said (quietly) yes", "I said (quietly) yes"},
        {"(a remark longer than forty characters, so it stays)",
         "(a remark longer than forty characters, so it stays)"},
        {"a *" + QString(41, u'x') + "* b", "a *" + QString(41, u'x') + "* b"},
        {"*two\nlines*", "*two\nlines*"},
        {"first\n\nsecond  line", "first\n\nsecond line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpokenText::from(c.raw), c.spoken) << c.raw.toStdString();
}

} // namespace
