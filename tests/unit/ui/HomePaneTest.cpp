/*
 * Builds the Home pane on a set of test doubles and checks that its banners, status card, gesture
 * guide and history list follow the permissions, languages, preferences, phase and history. Most
 * tests arrange the shared state, create the pane and read its parts, then often change the state
 * again to see the same pane update itself. Outgoing effects, such as opening a settings page or
 * launching an app, end up in recorded calls that the tests compare. Some doubles report a change
 * only when told to, so a new value is followed by a refresh, a clock step, a finished scan or an
 * announced binding.
 */
#include "ui/home/HomePane.h"
#include "ui/home/GestureGuide.h"
#include "ui/home/HistoryList.h"
#include "ui/home/HistoryRow.h"
#include "ui/home/KeyCap.h"
#include "ui/home/LanguageBanner.h"
#include "ui/home/PermissionBanner.h"
#include "ui/home/StatusCard.h"

#include "hotkey/HotKeyCenter.h"
#include "state/ShortcutClash.h"
#include "ui/brand/Brand.h"

#include "HubFixture.h"
#include "fakes/FakeKeySource.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace vesk {
namespace {

using Request = FakeDesktopSettings::Request;

// Owns the pane under test and records what it asks of its surroundings: the argument of each
// clash check and the number of times the walkthrough was opened.
class HomePaneTest : public HubFixture {
  protected:
    // Creates and shows a pane, replacing the one before, so references into an earlier pane are
    // dead after a second call. Showing matters: the clash check is expected to have run by the
    // time this returns. No `keys` are passed; the test that needs them builds its own pane.
    HomePane& makePane() {
        pane = std::make_unique<HomePane>(HomePane::Collaborators{
            .state = *state,
            .prefs = prefs,
            .history = *history,
            .permissions = *permissions,
            .launcher = launcher,
            .clashCheck =
                [this](bool usesOptionKey) {
                    // Records the question before answering it. A clash is reported only if the
                    // test asked for one and the hold key is the Option (Alt) key.
                    clashChecks.push_back(usesOptionKey);
                    return claudeClashes && usesOptionKey;
                },
            .showWalkthrough = [this] { ++walkthroughsOpened; },
        });
        pane->resize(700, 900);
        pane->show();
        return *pane;
    }
    // Shown within the pane (the pane itself is on screen).
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(pane.get()); }

    // Finds buttons at any depth and leaves out those hidden within `widget`. Visibility is judged
    // relative to `widget`, so the result does not depend on whether `widget` itself is shown.
    static QList<QPushButton*> buttons(const QWidget* widget) {
        QList<QPushButton*> visible;
        for (QPushButton* button : widget->findChildren<QPushButton*>())
            if (button->isVisibleTo(widget))
                visible << button;
        return visible;
    }
    // Unlike buttons(), this includes hidden labels, so finding a text here does not prove that it
    // is on screen.
    static QStringList texts(const QWidget* widget) {
        QStringList result;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            result << label->text();
        return result;
    }

    bool claudeClashes = false;
    int walkthroughsOpened = 0;
    std::vector<bool> clashChecks;
    // Declared last so that it is destroyed first: its callbacks capture this fixture and write to
    // the members above, and it holds references to objects of the base fixture.
    std::unique_ptr<HomePane> pane;
};

TEST_F(HomePaneTest, PermissionBannerHasOneRowPerMissingGrantAndItsButtonOpensTheFix) {
    struct Case {
        PermissionGrants grants;
        QStringList rowButtons;
        FakeDesktopSettings::Call firstButtonCall;
    };
    using Place = SettingsPlace;
    // Grants are in the order microphone, speech, accessibility. With all three missing, the first
    // button must belong to the microphone. Accessibility is asked for with its own request
    // instead of opening a settings place.
    const Case cases[] = {
        {{true, true, true}, {}, {}},
        {{true, true, false}, {"Open"}, {Request::enableAccessibility}},
        {{false, true, true}, {"Open"}, {Request::open, Place::microphone}},
        {{true, false, true}, {"Open"}, {Request::open, Place::speech}},
        {{false, false, false}, {"Open", "Open", "Open"}, {Request::open, Place::microphone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.grants.microphone << c.grants.speech << c.grants.accessibility);
        // Set before the pane is built, so each case checks the banner as first created; the next
        // test covers a grant that changes later.
        grant(c.grants.microphone, c.grants.speech, c.grants.accessibility);
        HomePane& home = makePane();
        PermissionBanner* banner = home.permissionBanner();
        EXPECT_EQ(shown(banner), !c.rowButtons.isEmpty());
        QStringList titles;
        for (QPushButton* button : buttons(banner))
            titles << button->text();
        EXPECT_EQ(titles, c.rowButtons);
        // With nothing missing there is no button to press, and first() may not be called on an
        // empty list.
        if (c.rowButtons.isEmpty())
            continue;
        EXPECT_TRUE(texts(banner).contains("Vesk needs a few permissions"));
        // The desktop double lives through the whole table, so calls from earlier cases, or from
        // building the pane, would otherwise be taken for the click's.
        desktop.calls.clear();
        buttons(banner).first()->click();
        ASSERT_FALSE(desktop.calls.empty());
        EXPECT_EQ(desktop.calls.front(), c.firstButtonCall);
    }
}

TEST_F(HomePaneTest, PermissionRowLeavesOnItsOwnOnceGranted) {
    grant(false, true, true);
    HomePane& home = makePane();
    ASSERT_TRUE(shown(home.permissionBanner()));
    EXPECT_TRUE(texts(home.permissionBanner()).contains(AppState::grantMicrophoneMessage()));
    // Changing the probe tells nobody. The watch has to be running when the clock moves on by one
    // interval, so that the permissions are probed again and the row goes.
    permissions->startWatching();
    probe.grants.microphone = true;
    clock.advance(Permissions::kWatchInterval);
    EXPECT_FALSE(shown(home.permissionBanner()));
}

TEST_F(HomePaneTest, LanguageBannerNamesTheMissingAndChecksAgain) {
    HomePane& home = makePane();
    LanguageBanner* banner = home.languageBanner();
    EXPECT_FALSE(shown(banner));

    // One of two languages missing: accent-tinted.
    languages.installed = {"en-US"};
    // The two mixed languages only count once the locale is "mixed". en-US is installed and de-DE
    // is not, so one of two is missing.
    prefs.setMixedA("en-US");
    prefs.setMixedB("de-DE");
    prefs.setLocaleID("mixed");
    // Makes the state compare the chosen languages with the installed ones again; assigning
    // `installed` on the double announces nothing by itself.
    state->refreshPermissions();
    ASSERT_TRUE(shown(banner));
    EXPECT_EQ(banner->titleText(), "One language is missing its offline model");
    EXPECT_EQ(banner->tint(), Brand::accentA());
    EXPECT_TRUE(banner->bodyText().contains("German")) << banner->bodyText().toStdString();
    // It says where the model goes (a folder named for it), not where another text explains it.
    EXPECT_TRUE(banner->bodyText().contains("such as de-DE,")) << banner->bodyText().toStdString();
    EXPECT_FALSE(banner->bodyText().contains("README")) << banner->bodyText().toStdString();

    // Down to the missing language alone: the same language is missing, yet now it is every
    // language, and the banner turns to danger.
    prefs.setLocaleID("de-DE");
    state->refreshPermissions();
    EXPECT_EQ(banner->titleText(), "Vesk cannot transcribe yet");
    EXPECT_EQ(banner->tint(), Brand::danger());

    // "Check again" is off and reads "Checking…" until the scan answers.
    QPushButton* again = banner->checkAgainButton();
    EXPECT_EQ(again->text(), "Check again");
    // The scan stays open until finishScan(), which leaves time to see the button disabled. The
    // new model is put in place before the scan answers, so that the answer finds de-DE and the
    // banner goes.
    again->click();
    EXPECT_EQ(again->text(), "Checking…");
    EXPECT_FALSE(again->isEnabled());
    languages.installed = {"en-US", "de-DE"};
    languages.finishScan();
    EXPECT_TRUE(again->isEnabled());
    EXPECT_EQ(again->text(), "Check again");
    EXPECT_FALSE(shown(banner));

    // The banner is hidden by now, but click() works on a hidden button as long as it is enabled.
    banner->helpButton()->click();
    EXPECT_EQ(desktop.calls.back(),
              (FakeDesktopSettings::Call{Request::open, SettingsPlace::dictation}));
}

TEST_F(HomePaneTest, LanguageBannerTakesTheWhisperCardIntoItsSlot) {
    HomePane& home = makePane();
    // Created without a parent. Once the banner is its ancestor, Qt deletes the card together with
    // the banner.
    auto* card = new QLabel("whisper card");
    home.setWhisperCard(card);
    EXPECT_TRUE(home.languageBanner()->isAncestorOf(card));
}

TEST_F(HomePaneTest, ClashBannerFollowsTheCheckAndOpensClaude) {
    // Both settings must be in place before makePane(), because showing the pane already runs the
    // check.
    claudeClashes = true;
    prefs.setHotKey(HotKeyChoice::rightOption);
    HomePane& home = makePane();
    // Checked once the pane is first shown, with the Alt hold key.
    ASSERT_FALSE(clashChecks.empty());
    EXPECT_TRUE(clashChecks.back());
    EXPECT_TRUE(shown(home.clashBanner()));

    // The launcher receives the whole list of desktop entry ids in a single launch, not one launch
    // per id.
    buttons(home.clashBanner()).first()->click();
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches.front(), ShortcutClash::desktopEntryIds());

    // Another hold key: checked again, no clash, no room taken.
    prefs.setHotKey(HotKeyChoice::rightControl);
    // Only the latest check is compared, which leaves open how often the pane asks.
    EXPECT_EQ(clashChecks.back(), false);
    EXPECT_FALSE(shown(home.clashBanner()));
}

TEST_F(HomePaneTest, StatusHeadlineAndDetail) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString headline;
        QString detail;
    };
    // The detail line is the status text, unless that is empty or repeats the headline; then it is
    // the engine line. So "Ready." stays under "Ready. Hold Right Alt.", while a status of
    // "Listening…" under the same headline gives way to the engine line. Phases set without a
    // text, such as arming, keep the earlier "Ready.".
    const Case cases[] = {
        {"ready", [] {}, "Ready. Hold Right Alt.", "Ready."},
        {"status equals headline falls back to engine line",
         [this] { state->setStatus("Ready. Hold Right Alt."); }, "Ready. Hold Right Alt.",
         "PocketSphinx · English (United States) · Esc cancels"},
        {"missing permission while idle",
         [this] {
             grant(false, true, true);
             state->setStatus(QString());
         },
         AppState::grantMicrophoneMessage(),
         "PocketSphinx · English (United States) · Esc cancels"},
        {"listening", [this] { state->setPhase(Phase::recording, QString("Listening…")); },
         "Listening…", "PocketSphinx · English (United States) · Esc cancels"},
        {"arming", [this] { state->setPhase(Phase::arming); }, "Listening…", "Ready."},
        {"writing", [this] { state->setPhase(Phase::processing, QString("Transcribing…")); },
         "Writing…", "Transcribing…"},
        {"inserting", [this] { state->setPhase(Phase::inserting); }, "Inserting…", "Ready."},
        {"error with message", [this] { state->fail("Nothing was recognised."); },
         "Nothing was recognised.", "PocketSphinx · English (United States) · Esc cancels"},
        {"error without message", [this] { state->setPhase(Phase::error, QString()); },
         "Something went wrong.", "PocketSphinx · English (United States) · Esc cancels"},
        {"whisper, mixed",
         [this] {
             prefs.setEngine("whisper");
             prefs.setLocaleID("mixed");
             state->setStatus(QString());
         },
         "Ready. Hold Right Alt.", "Whisper · any language · Esc cancels"},
        {"system recogniser, mixed",
         [this] {
             prefs.setMixedA("en-US");
             prefs.setMixedB("es-ES");
             prefs.setLocaleID("mixed");
             state->setStatus(QString());
         },
         "Ready. Hold Right Alt.",
         "PocketSphinx · English (United States) + Spanish (Spain) · Esc cancels"},
        {"unknown identifier shown as is",
         [this] {
             prefs.setLocaleID("xx-YY");
             state->setStatus(QString());
         },
         "Ready. Hold Right Alt.", "PocketSphinx · xx-YY · Esc cancels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what an earlier case may have changed, since state and preferences outlive
        // each round. The mixed languages are not reset: they matter only to the mixed cases, and
        // the one that shows them sets its own.
        prefs.setEngine("apple");
        prefs.setLocaleID("en-US");
        prefs.setHotKey(HotKeyChoice::rightOption);
        prefs.setOnboardingComplete(true);
        state->setPhase(Phase::idle, QString("Ready."));
        grant(true, true, true);
        HomePane& home = makePane();
        // Runs after the pane exists, so each case also checks that the card follows a live
        // change.
        c.arrange();
        EXPECT_EQ(home.statusCard()->headline(), c.headline);
        EXPECT_EQ(home.statusCard()->detail(), c.detail);
    }
}

// Where the desktop binds the key itself (a shortcuts portal), Home names the key it bound, and a
// desktop that reports presses only turns the hold into press-to-start, press-to-finish.
TEST_F(HomePaneTest, HomeNamesTheKeyTheDesktopReallyBound) {
    prefs.setOnboardingComplete(true);
    prefs.setHotKey(HotKeyChoice::rightOption);
    grant(true, true, true);
    state->setPhase(Phase::idle, QString());
    // Declared before the pane, so the source and the key centre outlive it: locals are destroyed
    // in reverse order, and the pane keeps using `keys`.
    FakeKeySource source;
    HotKeyCenter keys(source, clock);
    HomePane home(HomePane::Collaborators{.state = *state,
                                          .prefs = prefs,
                                          .history = *history,
                                          .permissions = *permissions,
                                          .launcher = launcher,
                                          .clashCheck = [](bool) { return false; },
                                          .keys = &keys});
    EXPECT_EQ(home.statusCard()->headline(), "Ready. Hold Right Alt.");
    EXPECT_EQ(home.gestureGuide()->holdTitle(), "Hold Right Alt");

    // The new trigger counts once the source announces it. From then on the reported name replaces
    // the preferred Right Alt in the headline, guide, key cap and empty history card.
    source.trigger = "F13";
    source.changeBinding();
    EXPECT_EQ(home.statusCard()->headline(), "Ready. Hold F13.");
    EXPECT_EQ(home.gestureGuide()->holdTitle(), "Hold F13");
    EXPECT_EQ(home.gestureGuide()->caps().first()->glyph(), "F13");
    EXPECT_TRUE(
        texts(home.historyList()->emptyCard()).contains("Hold F13 and speak into any app."));

    // The key stays F13; only the gesture changes. A source without releases cannot tell how long
    // a key is held, so each text must speak of pressing instead of holding.
    source.togglesOnly = true;
    source.changeBinding();
    EXPECT_EQ(home.statusCard()->headline(), "Ready. Press F13 to start, and again to finish.");
    EXPECT_EQ(home.gestureGuide()->holdTitle(), "Press F13 to start, and again to finish");
    EXPECT_TRUE(
        texts(home.historyList()->emptyCard()).contains("Press F13 and speak into any app."));
}

// Until the walkthrough is done the hotkeys are not armed: the card says so instead of "Ready",
// offers to open it, and turns to "Ready" as soon as it is finished.
TEST_F(HomePaneTest, StatusCardOffersTheUnfinishedWalkthroughInsteadOfReady) {
    // The grants are complete and the phase is idle with "Ready.", so the unfinished walkthrough
    // is the one thing that can keep the card from saying so.
    prefs.setOnboardingComplete(false);
    grant(true, true, true);
    state->setPhase(Phase::idle, QString("Ready."));
    HomePane& home = makePane();
    StatusCard* card = home.statusCard();
    EXPECT_EQ(card->headline(), "The walkthrough is not finished.");
    EXPECT_EQ(card->detail(), "Vesk starts listening for Right Alt once you finish it.");
    ASSERT_TRUE(shown(card->walkthroughButton()));
    card->walkthroughButton()->click();
    EXPECT_EQ(walkthroughsOpened, 1);

    // Finishing is just this preference change; the card has to react to it without being rebuilt.
    prefs.setOnboardingComplete(true);
    EXPECT_EQ(card->headline(), "Ready. Hold Right Alt.");
    EXPECT_FALSE(shown(card->walkthroughButton()));
}

TEST_F(HomePaneTest, GestureGuideShowsTheHoldKeyAndThePair) {
    prefs.setPairA("en");
    prefs.setPairB("es");
    prefs.setHotKey(HotKeyChoice::rightCommand);
    HomePane& home = makePane();
    GestureGuide* guide = home.gestureGuide();
    EXPECT_EQ(guide->holdTitle(), "Hold Right Super");
    EXPECT_EQ(guide->doubleTitle(), "Double-tap, then hold Right Super");
    // The expected text is built with the guide's own pair(), so the test does not depend on how
    // languages are named; the separator is checked on its own below.
    EXPECT_EQ(guide->doubleDetail(),
              "Writes it in the other language: " + GestureGuide::pair(prefs) + ".");
    EXPECT_TRUE(GestureGuide::pair(prefs).contains(" ↔ "));
    QList<KeyCap*> caps = guide->caps();
    ASSERT_EQ(caps.size(), 3);
    // The titles name the side of the key, "Right Super", while the caps carry just "Super".
    for (const KeyCap* cap : caps)
        EXPECT_EQ(cap->glyph(), "Super");

    prefs.setHotKey(HotKeyChoice::fn);
    // Fetched again after the key changes instead of reading the caps obtained before it.
    caps = guide->caps();
    ASSERT_EQ(caps.size(), 3);
    EXPECT_EQ(caps.first()->glyph(), "Fn");
    EXPECT_EQ(caps.first()->font().pixelSize(), 11); // two characters: the smaller size
    prefs.setHotKey(HotKeyChoice::rightShift);
    EXPECT_EQ(guide->caps().first()->font().pixelSize(), 15);
    EXPECT_EQ(guide->caps().first()->width(), 26);
}

TEST_F(HomePaneTest, HistoryRowsCopyAndDeleteOnHoverAndClearEmptiesToTheCard) {
    prefs.setHotKey(HotKeyChoice::rightCommand);
    HomePane& home = makePane();
    HistoryList* list = home.historyList();
    EXPECT_TRUE(shown(list->emptyCard()));
    EXPECT_FALSE(shown(list->clearButton()));
    EXPECT_TRUE(texts(list->emptyCard()).contains("Hold Right Super and speak into any app."));

    history->append("first words", OutputMode::transcribe(), std::nullopt);
    // Moves the fixture's time on by a minute, so the second entry is clearly the newer one and
    // has to come first.
    now = now.addSecs(60);
    history->append("hola a todos", OutputMode::write("es"), QString("es"));
    QList<HistoryRow*> rows = list->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(shown(list->emptyCard()));
    EXPECT_TRUE(shown(list->clearButton()));
    // Newest first; only the dictation written in another language has a badge.
    EXPECT_EQ(rows[0]->item().text, "hola a todos");
    ASSERT_NE(rows[0]->badge(), nullptr);
    EXPECT_EQ(rows[0]->badge()->text(), "ES");
    EXPECT_EQ(rows[1]->badge(), nullptr);

    // The older entry, "first words". Its position matters: the copy and the delete below must act
    // on this row and not on the newest.
    HistoryRow* row = rows[1];
    EXPECT_FALSE(row->showsActions());
    // Events are sent straight to the widgets, so neither a real pointer nor an active window is
    // needed, and sendEvent() returns only after they have been handled.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->showsActions());
    row->copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "first words");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->showsActions());
    // The keyboard reaches them too: focus on one shows both.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Goes to the button and not to the row, so the row has to notice focus events of its
    // children.
    QApplication::sendEvent(row->deleteButton(), &focusIn);
    EXPECT_TRUE(row->showsActions());
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(row->deleteButton(), &focusOut);
    EXPECT_FALSE(row->showsActions());

    QApplication::sendEvent(row, &enter);
    // Deletes the entry behind `row`, which must not be used after this; the list is asked for its
    // rows again.
    row->deleteButton()->click();
    ASSERT_EQ(history->items().size(), 1);
    EXPECT_EQ(history->items().first().text, "hola a todos");
    ASSERT_EQ(list->rows().size(), 1);

    // Clearing must empty both the stored history and the rows, and bring back the empty card in
    // place of the clear button.
    list->clearButton()->click();
    EXPECT_TRUE(history->items().isEmpty());
    EXPECT_TRUE(list->rows().isEmpty());
    EXPECT_TRUE(shown(list->emptyCard()));
    EXPECT_FALSE(shown(list->clearButton()));
}

} // namespace
} // namespace vesk
