// The Hub's Dictionary section in the real vesk, used the way a screen reader user would: the
// fields and "Add" are found on the accessibility bus by their names, the texts are typed
// through the bus, "Add" is pressed through its action. The entry must be in the dictionary file
// at once and change what `vesk --clean` writes. A dictation by the key into one of its fields
// arrives there at once. Needs scripts/test-session; fails without it.
#include "AtspiTree.h"
#include "DesktopHarness.h"
#include "VeskDesktop.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace e2e {
namespace {

using vesk::AtspiAccessible;
using vesk::AtspiBus;

const QString kSpoken = QStringLiteral("cooper netties");
const QString kWritten = QStringLiteral("Kubernetes");

// Runs vesk with `arguments` and returns its standard output; empty when it failed.
QString runVesk(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VESK_BINARY), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool showHub() {
    return QProcess::execute("gdbus",
                             {"call", "--session", "--dest", "org.vesk.Vesk", "--object-path",
                              "/org/vesk/Vesk", "--method", "org.vesk.Vesk.ShowHub"}) == 0;
}

QString dictionaryText() {
    QFile file(qEnvironmentVariable("XDG_DATA_HOME") + "/Vesk/dictionary.json");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The entries of the dictionary file.
QList<QJsonObject> dictionaryFile() {
    QList<QJsonObject> entries;
    for (const QJsonValue& entry : QJsonDocument::fromJson(dictionaryText().toUtf8()).array())
        entries << entry.toObject();
    return entries;
}

std::optional<QJsonObject> entryIn(const QList<QJsonObject>& entries, const QString& spoken) {
    for (const QJsonObject& entry : entries)
        if (entry.value("spoken").toString() == spoken)
            return entry;
    return std::nullopt;
}

TEST(DictionaryPaneEndToEndTest, AnEntryAddedInTheHubIsSavedAndCleansDictatedText) {
    ASSERT_TRUE(testenv::hasDisplay()) << "run inside scripts/test-session";
    ASSERT_TRUE(writeFreshProfile());
    {
        // The Hub opens on the section it showed last.
        QFile settings(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk/Vesk.conf");
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write("hubSection=dictionary\n");
    }
    Child vesk;
    ASSERT_TRUE(startArmed(vesk, QStringLiteral(VESK_BINARY))) << vesk.output().toStdString();
    ASSERT_TRUE(eventually(showHub, 10)) << vesk.output().toStdString();

    AtspiBus bus;
    ASSERT_TRUE(bus.connect());
    std::optional<AtspiAccessible> application = applicationOf(bus, vesk.process().processId());
    ASSERT_TRUE(application) << "vesk is not on the accessibility bus";
    std::optional<AtspiAccessible> spoken, written, add;
    eventually(
        [&] {
            // A one-line field is "text" or "entry", after the toolkit's version.
            spoken = findShowing(*application, "You say…", {ATSPI_ROLE_TEXT, ATSPI_ROLE_ENTRY});
            written =
                findShowing(*application, "Vesk writes…", {ATSPI_ROLE_TEXT, ATSPI_ROLE_ENTRY});
            add = findShowing(*application, "Add", {ATSPI_ROLE_PUSH_BUTTON});
            return spoken && written && add;
        },
        10);
    ASSERT_TRUE(spoken && written && add) << "the Dictionary section's form is not on screen:\n"
                                          << describeShowing(*application);

    ASSERT_TRUE(spoken->setTextContents(kSpoken));
    ASSERT_TRUE(written->setTextContents(kWritten));
    ASSERT_TRUE(press(bus, *add));

    // A press through the bus is a click a moment later; the entry is saved as it is added, and
    // the form is emptied for the next one.
    ASSERT_TRUE(eventually([] { return entryIn(dictionaryFile(), kSpoken).has_value(); }))
        << vesk.output().toStdString();
    const QJsonObject added = *entryIn(dictionaryFile(), kSpoken);
    EXPECT_EQ(added.value("written").toString(), kWritten);
    EXPECT_FALSE(added.value("isSnippet").toBool());
    EXPECT_FALSE(added.value("starred").toBool());
    EXPECT_EQ(spoken->text(0, -1), QString());
    EXPECT_EQ(written->text(0, -1), QString());

    // Each row's buttons say which entry they act on, and do what a click does.
    std::optional<AtspiAccessible> star, remove;
    eventually(
        [&] {
            // A button that stays pressed or not: a toggle or check box, after the toolkit.
            star = findShowing(*application, "Keep “" + kSpoken + "” at the top",
                               {ATSPI_ROLE_CHECK_BOX, ATSPI_ROLE_TOGGLE_BUTTON});
            remove = findShowing(*application, "Delete “vesk bien”", {ATSPI_ROLE_PUSH_BUTTON});
            return star && remove;
        },
        10);
    ASSERT_TRUE(star && remove) << "the rows' buttons are not on the accessibility bus:\n"
                                << describeShowing(*application);
    ASSERT_TRUE(press(bus, *star));
    ASSERT_TRUE(press(bus, *remove));
    EXPECT_TRUE(eventually([] {
        const QList<QJsonObject> entries = dictionaryFile();
        const std::optional<QJsonObject> starred = entryIn(entries, kSpoken);
        return starred && starred->value("starred").toBool() &&
               !entryIn(entries, "vesk bien").has_value();
    })) << dictionaryText().toStdString();

    const QString cleaned = runVesk({"--clean", "we deploy it on " + kSpoken + " tonight"});
    EXPECT_TRUE(cleaned.contains(kWritten)) << cleaned.toStdString();
    EXPECT_FALSE(cleaned.contains(kSpoken)) << cleaned.toStdString();
}

using DictionaryPaneDictationTest = VeskTest;

// Vesk's own field is written through Qt, not typed into (which waited on Vesk itself).
TEST_F(DictionaryPaneDictationTest, ADictationIntoTheSpokenFieldArrivesAtOnce) {
    {
        QFile settings(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk/Vesk.conf");
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write("hubSection=dictionary\n");
    }
    startVesk();
    ASSERT_TRUE(eventually(showHub, 10)) << vesk.output().toStdString();
    AtspiBus bus;
    ASSERT_TRUE(bus.connect());
    std::optional<AtspiAccessible> application = applicationOf(bus, vesk.process().processId());
    ASSERT_TRUE(application) << "vesk is not on the accessibility bus";
    std::optional<AtspiAccessible> spoken;
    ASSERT_TRUE(eventually(
        [&] {
            spoken = findShowing(*application, "You say…", {ATSPI_ROLE_TEXT, ATSPI_ROLE_ENTRY});
            return spoken.has_value();
        },
        10))
        << describeShowing(*application);
    ASSERT_TRUE(grabFocus(bus, *spoken));
    ASSERT_TRUE(eventually([&] { return spoken->states().has(ATSPI_STATE_FOCUSED); }));

    holdAndSpeak();
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    ASSERT_TRUE(eventually([&] { return !spoken->text(0, -1).value_or(QString()).isEmpty(); }, 30))
        << vesk.output().toStdString();
    const qint64 releaseToText = sinceRelease.elapsed();
    const QString line = dictationLine();
    std::cout << "release to text in the Dictionary's field: " << releaseToText << " ms\n  "
              << line.toStdString() << std::endl;
    ASSERT_EQ(history().size(), 1);
    EXPECT_TRUE(eventually([&] { return spoken->text(0, -1) == history().front(); }))
        << spoken->text(0, -1).value_or(QString()).toStdString();
    // Generous: it takes a few hundred milliseconds; typing into Vesk's window took ten seconds.
    EXPECT_LT(releaseToText, 4000);
}

} // namespace
} // namespace e2e
