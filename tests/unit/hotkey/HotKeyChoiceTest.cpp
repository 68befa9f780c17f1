/*
 * One table fixes, for the hot key choices, the stored text, the keycode, the titles and the place
 * in the settings list, and a second test checks that unknown stored text gives no choice. The
 * stored texts must keep their spelling, since reading them back is an exact match.
 */
#include "hotkey/HotKeyChoice.h"

#include <gtest/gtest.h>

using namespace vesk;

using vesk::HotKeyChoice;

TEST(HotKeyChoice, StoredValuesKeysAndTitles) {
    struct Row {
        HotKeyChoice choice;
        const char* raw;
        int keyCode; // X keycode; 0 for none
        const char* title;
        const char* shortTitle;
    };
    const Row rows[] = {
        {HotKeyChoice::none, "none", 0, "Off", "off"},
        {HotKeyChoice::rightOption, "rightOption", 108, "Right Alt", "Right Alt"},
        {HotKeyChoice::leftOption, "leftOption", 64, "Left Alt", "Left Alt"},
        {HotKeyChoice::rightCommand, "rightCommand", 134, "Right Super", "Right Super"},
        {HotKeyChoice::leftCommand, "leftCommand", 133, "Left Super", "Left Super"},
        {HotKeyChoice::rightControl, "rightControl", 105, "Right Ctrl", "Right Ctrl"},
        {HotKeyChoice::rightShift, "rightShift", 62, "Right Shift", "Right Shift"},
        {HotKeyChoice::fn, "fn", 472, "Fn", "Fn"},
    };
    // The rows and allCases() are walked with the same index, so the sizes must agree before the
    // loop; a choice added without a row stops the test here.
    ASSERT_EQ(std::size(rows), HotKeyChoice::allCases().size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(HotKeyChoice::allCases()[i], row.choice) << "order of the settings list";
        EXPECT_EQ(row.choice.rawValue(), row.raw);
        EXPECT_EQ(HotKeyChoice::fromRawValue(QString::fromLatin1(row.raw)), row.choice);
        // A choice without a key has no value at all, which the table writes as 0.
        EXPECT_EQ(row.choice.keyCode().value_or(0), row.keyCode);
        EXPECT_EQ(row.choice.title(), row.title);
        EXPECT_EQ(row.choice.shortTitle(), row.shortTitle);
        EXPECT_EQ(row.choice.note().has_value(), row.choice == HotKeyChoice::fn);
    }
}

TEST(HotKeyChoice, UnknownStoredValueGivesNoChoice) {
    // Near misses in case, wording and a trailing space are refused, not mended.
    for (const char* raw : {"", "RightOption", "rightAlt", "fn "})
        EXPECT_FALSE(HotKeyChoice::fromRawValue(QString::fromLatin1(raw))) << raw;
}
