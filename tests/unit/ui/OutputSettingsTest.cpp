// The Translate settings: the rules that keep the pair on languages this computer can write and
// apart, and the section that asks for those languages off the main thread each time it shows.
#include "ui/settings/OutputSettings.h"
#include "ui/settings/TranslatePairRules.h"

#include "state/Prefs.h"
#include "stt/LocalTranslator.h"

#include "fakes/FakeTranslationBackend.h"
#include "fakes/ManualExecutor.h"
#include "fakes/MemorySettingsStore.h"

#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace vesk {
namespace {

using Maybe = std::optional<QString>;
// The order counts: where a rule takes the first suitable target, it goes through this list from
// the left, so Spanish wins over Portuguese.
const QStringList kThree = {"es", "en", "pt"};

TEST(TranslatePairRules, EachRuleAsksForOneWriteOrNone) {
    using namespace TranslatePairRules;
    // An empty result means that nothing is to be written. For example, with both sides on "es",
    // moveOff passes over "es" in the list and gives "en". With "fr" as the sole target nothing
    // else is left, so the fallback "en" is given although it is not a target. A fallback equal to
    // the language to be avoided gives no write, which is why a pair can rest on English twice.
    const struct {
        const char* name;
        Maybe result;
        Maybe expected;
    } cases[] = {
        // A side moves off the other side's new value only when it equals it.
        {"apart already", moveOff("en", "es", kThree, "en"), std::nullopt},
        {"to the first other target", moveOff("en", "en", kThree, "en"), "es"},
        {"skips the taken one", moveOff("es", "es", kThree, "en"), "en"},
        {"no other target: second's fallback", moveOff("fr", "fr", {"fr"}, kSecondFallback), "en"},
        {"no other target: first's fallback", moveOff("en", "en", {"en"}, kFirstFallback), "es"},
        {"fallback equal to it: no write", moveOff("en", "en", {"en"}, kSecondFallback),
         std::nullopt},
        {"no targets yet", moveOff("es", "es", {}, kSecondFallback), "en"},
        // When the targets arrive.
        {"first is a target", firstOnTargets("pt", kThree), std::nullopt},
        {"first is not: the first target", firstOnTargets("de", kThree), "es"},
        {"first with no targets: English", firstOnTargets("de", {}), "en"},
        {"only English", firstOnTargets("es", {"en"}), "en"},
        {"second a target apart from the first", secondOnTargets("es", "pt", kThree), std::nullopt},
        {"second not a target", secondOnTargets("es", "de", kThree), "en"},
        {"second equal to the first", secondOnTargets("en", "en", kThree), "es"},
        {"English only: both English", secondOnTargets("en", "es", {"en"}), "en"},
        {"English only, already English", secondOnTargets("en", "en", {"en"}), std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the row in a failure; the checks do not stop the loop, so the other rows still
        // run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

// Preferences and a translator over fakes, with the section's questions held in a queue until a
// test lets them run. A test sets the targets, shows the section and then calls answer(); until
// that call the section has no targets.
class OutputSettingsTest : public ::testing::Test {
  protected:
    // The pair is set before the signals are connected, so the count of writes starts at zero.
    OutputSettingsTest() : prefs(store, QStringLiteral("ggml-base")), translator(backend, "en") {
        prefs.setPairA("es");
        prefs.setPairB("en");
        QObject::connect(&prefs, &Prefs::pairAChanged, [this] { ++writes; });
        QObject::connect(&prefs, &Prefs::pairBChanged, [this] { ++writes; });
    }

    // Pairs installed so that exactly `targets` (besides English) can be written.
    void offer(const QStringList& targets) {
        backend.pairs.clear();
        for (const QString& target : targets) {
            // English needs no direction of its own, since each installed pair starts from it.
            if (target != "en")
                backend.pairs << TranslationDirection{"en", target};
        }
    }
    // Builds a fresh section and shows it, which queues one question. The section made before is
    // destroyed, and references to it end there.
    OutputSettings& showSection() {
        section = std::make_unique<OutputSettings>(prefs, translator, jobs.executor());
        section->resize(560, 420);
        section->show();
        return *section;
    }
    // The question runs on its worker; its answer comes back through the event loop.
    void answer() {
        // An assertion in a helper leaves only the helper, so the test goes on after a failure
        // here. An empty queue therefore shows up as a failed showing and not as a hang.
        ASSERT_TRUE(jobs.runNext());
        // Delivers just the queued calls, for any receiver, without running the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    static QStringList items(const QComboBox* picker) {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
        return texts;
    }
    QStringList pair() const { return {prefs.pairA(), prefs.pairB()}; }
    // Asks whether the note would show within the section, so it does not depend on the section's
    // own visibility.
    bool noteShown() const { return section->englishOnlyNote()->isVisibleTo(section.get()); }

    MemorySettingsStore store;
    Prefs prefs;
    FakeTranslationBackend backend;
    LocalTranslator translator;
    ManualExecutor jobs;
    // Declared after the preferences, the translator and the executor, and so destroyed before
    // them.
    std::unique_ptr<OutputSettings> section;
    int writes = 0;
};

TEST_F(OutputSettingsTest, ShowingAsksForTheTargetsAndMovesThePairOntoThem) {
    struct Case {
        const char* name;
        QStringList offered; // empty: no translator installed
        QStringList stored;
        QStringList pair;
        bool note;
    };
    // In "first gone, onto the second" the first side leaves "de" for "es", the first target; the
    // second already holds "es" and moves to "en". In "only English" the first becomes "en" and
    // the second has nowhere else to go, so both stay on English. In the last row the second
    // becomes "en", and the first falls back to "es", which is not among the targets.
    const Case cases[] = {
        {"pair available", kThree, {"es", "en"}, {"es", "en"}, false},
        {"first gone", kThree, {"fr", "en"}, {"es", "en"}, false},
        {"first gone, onto the second", {"es", "en"}, {"de", "es"}, {"es", "en"}, false},
        {"second gone", kThree, {"es", "it"}, {"es", "en"}, false},
        {"stored pair equal", kThree, {"pt", "pt"}, {"pt", "es"}, false},
        {"only English", {}, {"es", "en"}, {"en", "en"}, true},
        // English moved onto the second side moves the first off it, to the fallback.
        {"only English, English first", {}, {"en", "es"}, {"es", "en"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.installed = !c.offered.isEmpty();
        offer(c.offered);
        // No section exists at this point, so the stored pair can be one the rules would not leave
        // alone.
        prefs.setPairA(c.stored[0]);
        prefs.setPairB(c.stored[1]);
        OutputSettings& shown = showSection();
        // Until the answer: nothing to pick, the note shown, nothing written.
        EXPECT_EQ(jobs.pending(), 1u);
        EXPECT_EQ(shown.firstPicker()->count(), 0);
        EXPECT_TRUE(noteShown());
        EXPECT_EQ(pair(), c.stored);
        // Forgets the writes of the arrangement, so that only those caused by the answer are
        // counted.
        writes = 0;
        answer();
        EXPECT_EQ(pair(), c.pair);
        // At most one write for each side: the two rules must settle and not keep pushing each
        // other.
        EXPECT_LE(writes, 2);
        // English remains a target even with no translator installed.
        const QStringList expectedTargets = c.offered.isEmpty() ? QStringList{"en"} : c.offered;
        EXPECT_EQ(shown.targets(), expectedTargets);
        EXPECT_EQ(items(shown.firstPicker()), items(shown.secondPicker()));
        // Each picker shows its side, or nothing for a language it does not offer.
        const auto offered = [&](const QString& code) {
            // A picker with no current item gives an empty string, so a side outside the targets
            // is expected to read as empty.
            return shown.targets().contains(code) ? code : QString();
        };
        EXPECT_EQ(shown.firstPicker()->currentData().toString(), offered(c.pair[0]));
        EXPECT_EQ(shown.secondPicker()->currentData().toString(), offered(c.pair[1]));
        EXPECT_EQ(noteShown(), c.note);
        if (c.offered.isEmpty()) {
            EXPECT_EQ(items(shown.firstPicker()), QStringList{"English"});
        }
        // Removed before the next row stores its pair; a living section would react to those
        // writes.
        section.reset();
    }
}

TEST_F(OutputSettingsTest, PickingEitherSideKeepsThePairApart) {
    struct Case {
        const char* name;
        QStringList offered;
        std::function<void()> act;
        QStringList pair;
    };
    auto choose = [](QComboBox* picker, const QString& code) {
        // A code that is not offered is not found, and the picker would then be left with no
        // selection.
        picker->setCurrentIndex(picker->findData(code));
    };
    // The actions look up the section when they run, which is after showSection() has built it for
    // their row.
    const Case cases[] = {
        {"first takes the second's language",
         kThree,
         [&] { choose(section->firstPicker(), "en"); },
         {"en", "es"}},
        {"second takes the first's language",
         kThree,
         [&] { choose(section->secondPicker(), "es"); },
         {"en", "es"}},
        {"a free language moves nothing",
         kThree,
         [&] { choose(section->secondPicker(), "pt"); },
         {"es", "pt"}},
        {"first by the keyboard",
         kThree,
         [this] {
             section->firstPicker()->setFocus();
             QTest::keyClick(section->firstPicker(), Qt::Key_Down); // es -> en
         },
         {"en", "es"}},
        {"no other target: the first becomes es",
         {"en"},
         [this] {
             // The pair rests on English twice; English chosen again on the second side.
             prefs.setPairB("de");
             // With English as the sole target the answer has left the pair on "en" twice. Passing
             // through "de" makes this a real change back to "en"; it meets the first side, which
             // moves to its fallback "es". That makes three writes: "de", "en" and "es".
             prefs.setPairB("en");
         },
         {"es", "en"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.installed = true;
        offer(c.offered);
        prefs.setPairA("es");
        prefs.setPairB("en");
        showSection();
        answer();
        // Counts from the choice on, leaving out what the answer wrote.
        writes = 0;
        c.act();
        EXPECT_EQ(pair(), c.pair);
        EXPECT_LE(writes, 3); // the choice itself and at most two from the rules
        // Each picker shows its side, or nothing for a language it does not offer.
        const auto offered = [&](const QString& code) {
            return section->targets().contains(code) ? code : QString();
        };
        // In the last row the first side is "es" while only English is offered, so its picker
        // shows nothing.
        EXPECT_EQ(section->firstPicker()->currentData().toString(), offered(prefs.pairA()));
        EXPECT_EQ(section->secondPicker()->currentData().toString(), offered(prefs.pairB()));
        section.reset();
    }
}

TEST_F(OutputSettingsTest, UsualSpeechFollowsThePairAndAnyWayOfChoosingWritesIt) {
    offer(kThree);
    OutputSettings& shown = showSection();
    answer();
    const auto text = [&](UsualSpeech value) { return shown.usualSpeechButton(value)->text(); };
    EXPECT_EQ(text(UsualSpeech::languageA), "Spanish");
    EXPECT_EQ(text(UsualSpeech::languageB), "English");
    EXPECT_EQ(text(UsualSpeech::detect), "Detect each time");
    // Nothing here has set the usual speech, so this is the value the preferences start with.
    EXPECT_TRUE(shown.usualSpeechButton(UsualSpeech::languageA)->isChecked());

    prefs.setPairB("pt");
    // The label follows the stored pair at once, with no new question to the translator.
    EXPECT_EQ(text(UsualSpeech::languageB), "Portuguese");

    // A screen reader chooses the option through its action.
    QAccessibleInterface* detect =
        QAccessible::queryAccessibleInterface(shown.usualSpeechButton(UsualSpeech::detect));
    ASSERT_NE(detect, nullptr);
    ASSERT_NE(detect->actionInterface(), nullptr);
    detect->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(prefs.usualSpeech(), UsualSpeech::detect);

    shown.usualSpeechButton(UsualSpeech::languageB)->click();
    EXPECT_EQ(prefs.usualSpeech(), UsualSpeech::languageB);
    // The other direction: a value written to the preferences moves the checked button.
    prefs.setUsualSpeech(UsualSpeech::languageA);
    EXPECT_TRUE(shown.usualSpeechButton(UsualSpeech::languageA)->isChecked());
}

TEST_F(OutputSettingsTest, TabGoesThroughThePickersThenTheOptionsAndEachHasAName) {
    offer(kThree);
    OutputSettings& shown = showSection();
    answer();
    shown.firstPicker()->setFocus();
    QTest::keyClick(shown.firstPicker(), Qt::Key_Tab);
    // Asks the section which of its children holds the focus, so the window need not be the active
    // one.
    EXPECT_EQ(shown.focusWidget(), shown.secondPicker());
    QTest::keyClick(shown.secondPicker(), Qt::Key_Tab);
    // Tab enters the options at the first language, which is the checked one.
    EXPECT_EQ(shown.focusWidget(), shown.usualSpeechButton(UsualSpeech::languageA));
    for (QWidget* control : {static_cast<QWidget*>(shown.firstPicker()),
                             static_cast<QWidget*>(shown.secondPicker())}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    }
}

TEST_F(OutputSettingsTest, AnAnswerForAShowingThatIsOverIsDropped) {
    offer(kThree);
    // "fr" is not a target, so an answer wrongly applied would be seen as a move to "es".
    prefs.setPairA("fr");
    OutputSettings& shown = showSection();
    shown.hide();
    answer();
    EXPECT_TRUE(shown.targets().isEmpty());
    EXPECT_EQ(prefs.pairA(), "fr");

    // Each showing asks again; only its own answer counts.
    shown.show();
    shown.hide();
    shown.show();
    // Hiding does not withdraw a question: both showings have one waiting.
    EXPECT_EQ(jobs.pending(), 2u);
    answer();
    // The section is visible now, yet this answer belongs to the showing before and is dropped.
    // Being visible is thus not enough for an answer to count.
    EXPECT_TRUE(shown.targets().isEmpty());
    answer();
    EXPECT_EQ(shown.targets(), kThree);
    // The second answer is the current one: the targets arrive, and "fr" gives way to "es", the
    // first of them.
    EXPECT_EQ(prefs.pairA(), "es");

    // Gone before its answer: nothing happens.
    shown.hide();
    shown.show();
    // The question outlives the section. It still runs in answer(), and its result must find no
    // section to reach and leave the pair alone.
    section.reset();
    answer();
    EXPECT_EQ(pair(), (QStringList{"es", "en"}));
}

} // namespace
} // namespace vesk
