#include "ui/language/UiLanguage.h"

#include "cleanup/TextCleaner.h"
#include "history/HistoryItem.h"
#include "stt/Languages.h"
#include "stt/LocaleNames.h"
#include "ui/home/HistoryRow.h"
#include "ui/settings/SettingsPane.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Each test leaves the process as it found it: English texts and the same default locale.
class UiLanguageTest : public ::testing::Test {
  protected:
    ~UiLanguageTest() override { QLocale::setDefault(defaultLocale); }
    const QLocale defaultLocale;
};

struct Desktop {
    const char* variables; // NAME=value, separated by spaces
    const char* language;
    const char* holdTitle;
};

// The real sequence of a start: Qt reads the desktop's language variables once, when the
// process starts, so each case is a process of its own.
TEST_F(UiLanguageTest, TheDesktopsLanguageChoosesTheWindowsLanguage) {
    const Desktop desktops[] = {
        {"LANGUAGE=es", "es", "Mantén Alt derecha"},
        {"LANGUAGE=es_CO", "es", "Mantén Alt derecha"},
        {"LC_ALL=es_MX.UTF-8", "es", "Mantén Alt derecha"},
        {"LANG=es_ES.UTF-8", "es", "Mantén Alt derecha"},
        // The first language of the list that Vesk has; English when it has none.
        {"LANGUAGE=fr:es LANG=fr_FR.UTF-8", "es", "Mantén Alt derecha"},
        {"LANGUAGE=fr LANG=es_ES.UTF-8", "en", "Hold Right Alt"},
        {"LANG=en_US.UTF-8", "en", "Hold Right Alt"},
        {"LC_ALL=C", "en", "Hold Right Alt"},
    };
    for (const Desktop& desktop : desktops) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            environment.remove(QString::fromLatin1(name));
        for (const QString& pair : QString::fromLatin1(desktop.variables).split(' '))
            environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(VESK_UI_LANGUAGE_PROBE), {});
        ASSERT_TRUE(probe.waitForFinished(30000)) << desktop.variables;
        const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n');
        ASSERT_GE(lines.size(), 2) << desktop.variables << probe.readAllStandardError().data();
        EXPECT_EQ(lines.at(0), desktop.language) << desktop.variables;
        EXPECT_EQ(lines.at(1), QString::fromUtf8(desktop.holdTitle)) << desktop.variables;
    }
}

// The screenshots switch back and forth in one process; Qt's own texts, the names of languages
// and the formats of dates and numbers follow.
TEST_F(UiLanguageTest, SwitchingMovesVesksTextsQtsTextsAndTheFormatsTogether) {
    UiLanguage language;
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };

    EXPECT_EQ(language.choose(QLocale(QStringLiteral("es_CO"))), "es");
    EXPECT_EQ(QCoreApplication::translate("vesk::HistoryRow", "Copy"), "Copiar");
    EXPECT_EQ(cancel(), "Cancelar"); // Debian's qt6-translations-l10n
    EXPECT_EQ(LocaleNames::displayName("en-US"), "inglés (Estados Unidos)");
    EXPECT_EQ(QLocale().name(), "es_CO");

    EXPECT_EQ(language.choose(QLocale(QStringLiteral("en_GB"))), "en");
    EXPECT_EQ(QCoreApplication::translate("vesk::HistoryRow", "Copy"), "Copy");
    EXPECT_EQ(cancel(), "Cancel");
    EXPECT_EQ(LocaleNames::displayName("en-US"), "English (United States)");
    EXPECT_EQ(QLocale().name(), "en_GB");

    // Spanish asked for by a desktop whose formats are another language's: Spanish formats.
    EXPECT_EQ(UiLanguage::formatLocale(QLocale(QStringLiteral("de_DE")), "es").language(),
              QLocale::Spanish);
    EXPECT_EQ(UiLanguage::formatLocale(QLocale::c(), "en").language(), QLocale::English);
}

TEST_F(UiLanguageTest, HistoryDatesAreAbbreviatedInTheLocalesWordsAndOrder) {
    // 15:04 on the 5th of January 2026 where the test runs, whatever its time zone.
    const QDateTime local(QDate(2026, 1, 5), QTime(15, 4));
    HistoryItem item;
    item.date = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(local);
    const std::pair<const char*, const char*> cases[] = {
        // clang-format off
        {"en_US", "Jan 5, 2026, 3:04 PM"},
        {"en_GB", "5 Jan 2026, 15:04"},
        {"es_ES", "5 ene 2026, 15:04"},
        {"es_CO", "5 ene 2026, 3:04 p.\u00a0m."}, // a no-break space, as Qt writes it
        {"ja_JP", "2026/01/05, 15:04"},
        // clang-format on
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(HistoryRow::dateText(item, QLocale(QString::fromLatin1(name))),
                  QString::fromUtf8(text))
            << name;
}

// What a Spanish user reads names the languages in Spanish, and the spoken punctuation it
// quotes is what the cleaner takes in the language of the texts; in English, the English.
TEST_F(UiLanguageTest, LanguageNamesAndSpokenCommandsFollowTheLanguageOfTheTexts) {
    const struct {
        const char* locale;
        CleanLanguage cleaner;
        QStringList names; // of es, en, pt, de; "en" inside a sentence; en-US in a list
    } cases[] = {
        {"en_US",
         CleanLanguage::english,
         {"Spanish", "English", "Portuguese", "German", "English", "English (United States)"}},
        {"es_CO",
         CleanLanguage::spanish,
         {"Español", "Inglés", "Portugués", "Alemán", "inglés", "Inglés (Estados Unidos)"}},
    };
    UiLanguage language;
    for (const auto& [locale, cleaner, names] : cases) {
        SCOPED_TRACE(locale);
        language.choose(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(QStringList({Languages::displayName("es"), Languages::displayName("en"),
                               Languages::displayName("pt"), Languages::displayName("de"),
                               Languages::nameInText("en"), LocaleNames::listName("en-US")})
                      .join(" | ")
                      .toStdString(),
                  names.join(" | ").toStdString());

        const QString hint = SettingsPane::spokenPunctuationHint();
        static const QRegularExpression quoted(QStringLiteral("[“«]([^”»]+)[”»]"));
        int commands = 0;
        for (const QRegularExpressionMatch& word : quoted.globalMatch(hint)) {
            ++commands;
            // Between two words, a command the cleaner knows becomes a mark or a line break.
            const QString said = "uno " + word.captured(1) + " dos";
            const QString cleaned = TextCleaner::clean(said, {}, {}, cleaner);
            static const QRegularExpression written(QStringLiteral("[,.?!\\n]"));
            EXPECT_TRUE(cleaned.contains(written))
                << word.captured(1).toStdString() << " is no spoken command in " << locale << ": "
                << cleaned.toStdString();
        }
        EXPECT_EQ(commands, 3) << hint.toStdString();
    }
}

} // namespace
} // namespace vesk
