// A new user's first minutes with the real vesk on the test desktop: Vesk starts on a profile
// that has never finished the walkthrough, the walkthrough is gone through over the
// accessibility bus by its controls' names, and two dictations by the key (XTest, the FIFO
// microphone) go into its try-it field, at once and with a space between them. Needs
// scripts/test-session; fails without it.
#include "AtspiTree.h"
#include "VeskDesktop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

#include <iostream>

namespace e2e {
namespace {

using vesk::AtspiAccessible;
using vesk::AtspiBus;

// How long the text may take to appear after the key is let go. It usually takes a few hundred
// milliseconds; typing into Vesk's own window took ten seconds. Generous for a loaded machine
// and the sanitizer build.
constexpr qint64 kReleaseToTextLimitMs = 4000;

class WalkthroughEndToEndTest : public VeskTest {
  protected:
    void SetUp() override {
        VeskTest::SetUp();
        // A first start: the walkthrough has never been finished.
        QFile settings(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk/Vesk.conf");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nlocaleID=en-US\n");
    }

    // The step whose title is on screen, once it is, then its primary button pressed.
    void pressOnStep(const QString& title, const QString& button) {
        SCOPED_TRACE(title.toStdString());
        std::optional<AtspiAccessible> heading, primary;
        const bool shown = eventually(
            [&] {
                heading = findShowing(*application, title, {ATSPI_ROLE_LABEL});
                primary = findShowing(*application, button, {ATSPI_ROLE_PUSH_BUTTON});
                return heading && primary;
            },
            15);
        ASSERT_TRUE(shown) << "no step \"" << title.toStdString() << "\" with \""
                           << button.toStdString() << "\" on screen:\n"
                           << describeShowing(*application);
        ASSERT_TRUE(press(bus, *primary));
    }

    // The field's whole text.
    QString fieldText() { return field->text(0, -1).value_or(QString()); }

    // Holds the key while the sentence is spoken and lets go; the time from letting go until
    // the field holds more than `before`, or -1 when nothing came within 30 s.
    qint64 dictateAndTime(const QString& before) {
        holdAndSpeak();
        QElapsedTimer sinceRelease;
        sinceRelease.start();
        QString now;
        if (!eventually([&] { return (now = fieldText()).size() > before.size(); }, 30))
            return -1;
        return sinceRelease.elapsed();
    }

    AtspiBus bus;
    std::optional<AtspiAccessible> application;
    std::optional<AtspiAccessible> field;
};

TEST_F(WalkthroughEndToEndTest, TwoDictationsIntoTheTryItFieldArriveAtOnceWithASpaceBetween) {
    ASSERT_TRUE(vesk.start(VESK_BINARY, {}));
    ASSERT_TRUE(bus.connect());
    application = applicationOf(bus, vesk.process().processId());
    ASSERT_TRUE(application) << "vesk is not on the accessibility bus\n"
                             << vesk.output().toStdString();

    // The test desktop grants the microphone, the recogniser and accessibility, so each
    // permission step offers "Next"; the accessibility step arms the key.
    pressOnStep("Vesk bien.", "Start");
    pressOnStep("Microphone", "Next");
    pressOnStep("Speech Recognition", "Next");
    pressOnStep("Accessibility", "Next");
    ASSERT_FALSE(vesk.waitFor(QRegularExpression("Armed: hold Right Alt"), 30).isEmpty())
        << vesk.output().toStdString();

    ASSERT_TRUE(eventually(
        [&] {
            field = findShowing(*application, "Try-it field", {ATSPI_ROLE_TEXT, ATSPI_ROLE_ENTRY});
            return field.has_value();
        },
        15))
        << describeShowing(*application);
    ASSERT_TRUE(grabFocus(bus, *field));
    ASSERT_TRUE(eventually([&] { return field->states().has(ATSPI_STATE_FOCUSED); }))
        << "the try-it field did not take the focus";

    const qint64 first = dictateAndTime(QString());
    ASSERT_GE(first, 0) << "nothing arrived in the try-it field\n" << vesk.output().toStdString();
    ASSERT_FALSE(dictationLine(1).isEmpty()) << vesk.output().toStdString();
    const QString afterFirst = fieldText();
    const qint64 second = dictateAndTime(afterFirst);
    ASSERT_GE(second, 0) << "the second dictation did not arrive\n" << vesk.output().toStdString();
    const QString line = dictationLine(2);
    ASSERT_FALSE(line.isEmpty()) << vesk.output().toStdString();
    std::cout << "release to text in the try-it field: " << first << " ms, " << second << " ms\n"
              << "  " << line.toStdString() << std::endl;
    RecordProperty("release_to_text_ms",
                   QStringLiteral("%1 %2").arg(first).arg(second).toStdString());

    // Both texts, as the history keeps them, with one space between.
    const QStringList kept = history();
    ASSERT_EQ(kept.size(), 2) << line.toStdString();
    EXPECT_TRUE(kept.at(1).contains("report", Qt::CaseInsensitive)) << kept.at(1).toStdString();
    EXPECT_EQ(afterFirst, kept.at(1));
    EXPECT_TRUE(eventually([&] { return fieldText() == kept.at(1) + " " + kept.at(0); }))
        << fieldText().toStdString();
    EXPECT_TRUE(line.contains(QRegularExpression("status: \\d+ characters inserted\\.")))
        << line.toStdString();
    EXPECT_LT(first, kReleaseToTextLimitMs);
    EXPECT_LT(second, kReleaseToTextLimitMs);

    // Done finishes the walkthrough for good.
    pressOnStep("Try it", "Done");
    EXPECT_TRUE(eventually([] {
        return QSettings(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk/Vesk.conf",
                         QSettings::IniFormat)
            .value("onboardingComplete")
            .toBool();
    }));
}

} // namespace
} // namespace e2e
