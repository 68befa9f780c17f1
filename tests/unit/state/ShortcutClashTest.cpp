/*
 * Checks how ShortcutClash decides whether another app's quick entry shortcut collides with the
 * use of the Option key here. The decision is first tried on configuration text and a flag alone,
 * then the key test and the search for an installation are tried separately. The last test runs
 * check over real folders and files, where these answers come together.
 */
#include "state/ShortcutClash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

TEST(ShortcutClash, DecidesFromTheConfigurationFirstRuleWins) {
    const QByteArray doubleTap = R"({"preferences": {"quickEntryShortcut": "double-tap-option"}})";
    // Without the Option key there is no clash. With it, a missing file or a missing setting
    // counts as a double tap and clashes, even where preferences is not an object. A setting that
    // is present clashes only on the exact text, so "off", other capitals, 2 and null do not. Text
    // that is not a JSON object gives no clash, so an empty file differs from no file.
    const struct {
        std::optional<QByteArray> config;
        bool usesOption;
        bool clash;
    } cases[] = {
        {doubleTap, false, false},
        {std::nullopt, false, false},
        {std::nullopt, true, true},
        {doubleTap, true, true},
        {R"({"preferences": {"quickEntryShortcut": "off"}})", true, false},
        {R"({"preferences": {"quickEntryShortcut": "Double-Tap-Option"}})", true, false},
        {R"({"preferences": {}})", true, true},
        {"{}", true, true},
        {R"({"preferences": "double-tap-option"})", true, true},
        {"not json", true, false},
        {"", true, false},
        {R"([{"preferences": {}}])", true, false},
        {R"({"preferences": {"quickEntryShortcut": 2}})", true, false},
        {R"({"preferences": {"quickEntryShortcut": null}})", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortcutClash::claudeClashes(c.config, c.usesOption), c.clash)
            << (c.config ? c.config->toStdString() : "(no file)") << " option=" << c.usesOption;
    }
}

TEST(ShortcutClash, EitherKeyCanBeTheAltKey) {
    EXPECT_TRUE(ShortcutClash::usesOptionKey("rightOption", "none"));
    EXPECT_TRUE(ShortcutClash::usesOptionKey("leftOption", "none"));
    EXPECT_TRUE(ShortcutClash::usesOptionKey("rightCommand", "leftOption"));
    EXPECT_FALSE(ShortcutClash::usesOptionKey("rightCommand", "fn"));
}

TEST(ShortcutClash, ClaudeIsFoundByItsSettingsFolderOrDesktopEntry) {
    QTemporaryDir root;
    const QString config = root.filePath("config/Claude");
    const QString apps = root.filePath("applications");
    QDir().mkpath(apps);
    EXPECT_FALSE(ShortcutClash::claudeInstalled(config, {apps}));

    // Starting with the same letters is not enough for a desktop entry to count.
    QFile other(apps + "/claudette-notes.desktop");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    EXPECT_FALSE(ShortcutClash::claudeInstalled(config, {apps}));

    QFile entry(apps + "/Claude-Desktop.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The first folder holds no entry itself, so the search must go on to the second.
    EXPECT_TRUE(ShortcutClash::claudeInstalled(config, {root.path(), apps}));

    // With the entry gone, the settings folder alone has to be enough.
    QFile::remove(entry.fileName());
    QDir().mkpath(config);
    EXPECT_TRUE(ShortcutClash::claudeInstalled(config, {apps}));
}

TEST(ShortcutClash, CheckReadsTheConfigurationInTheUsersConfigFolder) {
    // The folder lies in the test run's shared config home, so it is cleared before and after;
    // leftovers would decide the result.
    QDir(ShortcutClash::configDirectory()).removeRecursively();
    EXPECT_FALSE(ShortcutClash::check(true)); // not installed

    ASSERT_TRUE(QDir().mkpath(ShortcutClash::configDirectory()));
    EXPECT_TRUE(ShortcutClash::check(true)); // installed, no configuration file
    EXPECT_FALSE(ShortcutClash::check(false));

    QFile file(ShortcutClash::configPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"preferences": {"quickEntryShortcut": "off"}})");
    // Closing writes out the buffered text before check opens the file.
    file.close();
    EXPECT_FALSE(ShortcutClash::check(true));
    EXPECT_TRUE(ShortcutClash::configPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QDir(ShortcutClash::configDirectory()).removeRecursively();
}

} // namespace
