// The Settings pane offscreen, over fakes: what each section lists and shows for the settings and
// the state, that every control writes its setting at once (also through its accessibility
// action and the keyboard) and follows the setting when it changes elsewhere, and the derived
// language lists and sentences as tables.
#include "ui/settings/SettingsPane.h"
#include "fakes/FakeKeySource.h"
#include "hotkey/HotKeyCenter.h"
#include "ui/settings/AppSettings.h"
#include "ui/settings/ChoicePicker.h"
#include "ui/settings/EngineSettings.h"
#include "ui/settings/HotKeySettings.h"
#include "ui/settings/LanguageSettings.h"
#include "ui/settings/PickerAccessible.h"
#include "ui/settings/SettingsLists.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/UpdateSettings.h"

#include "stt/WhisperModelFolder.h"
#include "stt/WhisperTranscriber.h"
#include "ui/brand/Brand.h"

#include "fakes/FakeUpdateStatus.h"
#include "fakes/FakeWhisperEngine.h"
#include "fakes/ManualExecutor.h"

#include "HubFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vesk {
namespace {

using Choice = SettingsLists::Choice;

// The pane gets callbacks that write to opened and walkthroughs, and collaborators that live in
// the fixture. It is declared last, so it is destroyed first, while all of those still exist. Keep
// it there when adding members.
class SettingsPaneTest : public HubFixture {
  protected:
    // The folder is named after the running test, which GoogleTest already knows when it
    // constructs the fixture, so tests don't see each other's models.
    SettingsPaneTest()
        : support(testenv::root() + "/" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        // A rerun would otherwise find the models an earlier run installed, and ggml-base would be
        // listed as on this computer where a test expects a download.
        QDir(support).removeRecursively();
        // The model is passed as a function that reads the preference on each call, so a model
        // chosen later is picked up without making a new transcriber.
        whisper = std::make_unique<WhisperTranscriber>(
            engine, clock, support, [this] { return prefs.whisperModel(); }, executor.executor());
    }

    // Called by each test once its settings and models are in place, so a test can check what a
    // new pane shows for them. Without factories the Translate and Microphone sections have no
    // content. The fixed system locale makes "system" mean Spanish (Colombia) on any machine.
    SettingsPane& makePane(SettingsPane::SectionFactory translate = {},
                           SettingsPane::SectionFactory microphone = {}) {
        // On a second call the new pane is built before the assignment destroys the old one.
        // Pointers and references taken from the earlier pane are dangling from then on.
        pane = std::make_unique<SettingsPane>(SettingsPane::Collaborators{
            .prefs = prefs,
            .state = *state,
            .languages = languages,
            .whisper = *whisper,
            .updates = updates,
            .wordsFolder = support + "/words",
            .speechModelsFolder = support + "/speech-models",
            .openFolder = [this](const QString& folder) { opened << folder; },
            .showWalkthrough = [this] { ++walkthroughs; },
            .systemLocale = "es_CO",
            .translateSection = std::move(translate),
            .whisperCard = {},
            .microphone = std::move(microphone),
        });
        pane->resize(640, 900);
        pane->show();
        return *pane;
    }

    // Asks whether the widget or a parent below the pane has been hidden, not whether it is on
    // screen, so a section scrolled out of the 900 pixel height still counts as shown.
    bool shown(const QWidget* widget) const { return widget->isVisibleTo(pane.get()); }
    // Matches the whole label. A missing toggle records a failure but doesn't stop the test, so
    // callers assert the result before they use it.
    QCheckBox* toggleNamed(const QString& text) const {
        for (QCheckBox* box : pane->findChildren<QCheckBox*>())
            if (box->text() == text)
                return box;
        ADD_FAILURE() << "no toggle " << text.toStdString();
        return nullptr;
    }
    // Model.json in the model's folder is enough for the pane to list the model as on this
    // computer; it may be empty.
    void installModel(const QString& name) {
        const QString folder = WhisperModelFolder::path(support, name);
        // Opening a QFile for writing creates the file but not its parent folders, so these come
        // first.
        QDir().mkpath(folder);
        QFile(folder + "/model.json").open(QIODevice::WriteOnly);
    }
    // The ASSERT macros need a function that returns void, and they leave this helper alone: after
    // a failure here the calling test carries on with its next line.
    static void doAction(QWidget* widget, const QString& action) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        // Checked before the call so that a control lacking the action fails with the list of
        // actions it does offer.
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(action))
            << accessible->actionInterface()->actionNames().join(",").toStdString();
        accessible->actionInterface()->doAction(action);
    }

    QString support;
    std::shared_ptr<FakeWhisperEngine> engine = std::make_shared<FakeWhisperEngine>();
    ManualExecutor executor;
    // Made in the constructor body, after the support folder is emptied, and destroyed before the
    // executor and the engine it was given.
    std::unique_ptr<WhisperTranscriber> whisper;
    FakeUpdateStatus updates;
    // Folders the pane asked to open, in order. Nothing is opened on the desktop.
    QStringList opened;
    int walkthroughs = 0;
    std::unique_ptr<SettingsPane> pane;
};

TEST_F(SettingsPaneTest, TenSectionsInOrderAndThoseBuiltElsewhereOnlyWithTheirContent) {
    makePane();
    // The titles count all ten sections even while two of them are hidden, so indexes 1 and 4
    // below stay Translate and Microphone.
    EXPECT_EQ(pane->sectionTitles(),
              QStringList({"Hotkey", "Translate", "Engine", "Language", "Microphone", "Text",
                           "Insertion", "Privacy", "App", "Updates"}));
    EXPECT_FALSE(shown(pane->sections().at(1)));
    EXPECT_FALSE(shown(pane->sections().at(4)));

    QWidget* given = nullptr;
    // A factory that returns a widget brings its section into view, with the widget inside it. One
    // that returns null counts as having no content, just like no factory at all, so Microphone
    // stays hidden.
    makePane([&](QWidget* parent) { return given = new QLabel("pair", parent); },
             [](QWidget*) -> QWidget* { return nullptr; });
    EXPECT_TRUE(shown(pane->sections().at(1)));
    EXPECT_TRUE(pane->sections().at(1)->isAncestorOf(given));
    EXPECT_FALSE(shown(pane->sections().at(4)));
}

TEST_F(SettingsPaneTest, HoldKeyIsNeverOffAndFnWarnsInTheDangerColourForEitherKey) {
    makePane();
    HotKeySettings& keys = *pane->hotKeySettings();
    EXPECT_EQ(keys.holdPicker()->titles(),
              QStringList({"Right Alt", "Left Alt", "Right Super", "Left Super", "Right Ctrl",
                           "Right Shift", "Fn"}));
    EXPECT_EQ(keys.handsFreePicker()->titles().first(), "Off");
    // Off plus the seven keys that can be held makes eight.
    EXPECT_EQ(keys.handsFreePicker()->titles().size(), 8);
    EXPECT_EQ(keys.warning()->palette().color(QPalette::WindowText), Brand::danger());

    // Fn must warn from either side. The last row follows one that warns, so it also proves that
    // the warning goes away again.
    const struct {
        HotKeyChoice hold, handsFree;
        bool warns;
    } cases[] = {
        {HotKeyChoice::rightOption, HotKeyChoice::none, false},
        {HotKeyChoice::fn, HotKeyChoice::none, true},
        {HotKeyChoice::rightOption, HotKeyChoice::fn, true},
        {HotKeyChoice::leftCommand, HotKeyChoice::rightShift, false},
    };
    for (const auto& c : cases) {
        // Both keys are set through the preferences in each row, so nothing carries over from the
        // row before and the pickers have to follow a change they didn't make.
        prefs.setHotKey(c.hold);
        prefs.setHandsFreeKey(c.handsFree);
        EXPECT_EQ(shown(keys.warning()), c.warns)
            << c.hold.rawValue().toStdString() << "/" << c.handsFree.rawValue().toStdString();
        EXPECT_EQ(keys.holdPicker()->currentId(), c.hold.rawValue());
        EXPECT_EQ(keys.handsFreePicker()->currentId(), c.handsFree.rawValue());
        if (c.warns) {
            EXPECT_EQ(keys.warning()->text(), HotKeyChoice(HotKeyChoice::fn).note());
        }
    }

    // Chosen with the keyboard, as a user without a mouse does.
    prefs.setHandsFreeKey(HotKeyChoice::none);
    // Off is entry 0 and has just been selected through the preference, so one Down reaches entry
    // 1, rightOption. The choice is written on that key press, with no Enter needed.
    keys.handsFreePicker()->comboBox()->setFocus();
    QTest::keyClick(keys.handsFreePicker()->comboBox(), Qt::Key_Down);
    EXPECT_EQ(prefs.handsFreeKey(), HotKeyChoice::rightOption);
}

// Where the desktop binds the key itself, the Hotkey section says which key it bound and, when it
// reports presses only, that the hold became press to start, press to finish.
TEST_F(SettingsPaneTest, HotkeySectionSaysWhatTheDesktopReallyBinds) {
    // The source, the key centre and the pane are declared in this order so that they are
    // destroyed in reverse, the pane first. The pane is made here because makePane() passes no key
    // centre.
    FakeKeySource source;
    HotKeyCenter keys(source, clock);
    SettingsPane settings(SettingsPane::Collaborators{
        .prefs = prefs,
        .state = *state,
        .languages = languages,
        .whisper = *whisper,
        .updates = updates,
        .keys = &keys,
    });
    settings.show();
    QLabel* binding = settings.hotKeySettings()->binding();
    // Measured against the local pane: shown() would use the fixture's pane, which this test never
    // makes.
    EXPECT_FALSE(binding->isVisibleTo(&settings));
    source.trigger = "F13";
    // The new trigger is announced by this call, and the sentence must be up to date when it
    // returns, since no events are processed before the checks.
    source.changeBinding();
    EXPECT_TRUE(binding->isVisibleTo(&settings));
    EXPECT_EQ(binding->text(), "This desktop binds the key itself: hold F13.");
    source.togglesOnly = true;
    source.changeBinding();
    EXPECT_EQ(binding->text(),
              "This desktop reports key presses only: press F13 to start, and again to finish.");
}

// Assistive technology sees each picker as a named combo box whose entries are its children,
// and pressing an entry chooses it, as a click does.
TEST_F(SettingsPaneTest, PickerEntriesAreChosenThroughTheirAccessibilityAction) {
    makePane();
    QAccessibleInterface* combo =
        QAccessible::queryAccessibleInterface(pane->hotKeySettings()->holdPicker()->comboBox());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Name), "Hold to talk");
    EXPECT_EQ(combo->text(QAccessible::Value), "Right Alt");
    ASSERT_EQ(combo->childCount(), 7);
    // Children count from zero in the order of the picker's titles, so 5 is the sixth key, Right
    // Shift. indexOfChild() must give the same number back.
    QAccessibleInterface* shift = combo->child(5);
    EXPECT_EQ(shift->text(QAccessible::Name), "Right Shift");
    EXPECT_EQ(combo->indexOfChild(shift), 5);
    EXPECT_FALSE(shift->state().selected);
    ASSERT_TRUE(shift->actionInterface());
    shift->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(prefs.hotKey(), HotKeyChoice::rightShift);
    EXPECT_EQ(store.value("hotKey"), QVariant("rightShift"));
    // The same interface object is asked before and after the press, so the entry has to report
    // the current selection and not the one at the time it was fetched.
    EXPECT_TRUE(shift->state().selected);
}

TEST_F(SettingsPaneTest, WhisperReplacesThePocketSphinxBlockAndShowsTheModels) {
    // Installed before the pane is made, so the model list can show one model of each kind:
    // ggml-tiny present, ggml-base still to download.
    installModel("ggml-tiny");
    prefs.setLocaleID("mixed");
    makePane();
    EngineSettings& engineSection = *pane->engineSettings();
    LanguageSettings& language = *pane->languageSettings();
    EXPECT_FALSE(shown(engineSection.modelPicker()));
    EXPECT_TRUE(shown(language.pocketSphinxBlock()));
    EXPECT_TRUE(shown(language.firstPicker()) && shown(language.secondPicker()));
    EXPECT_FALSE(shown(language.whisperNote()));
    EXPECT_EQ(language.languagePicker()->currentTitle(), "Two languages (mixed)");

    engineSection.enginePicker()->comboBox()->setFocus();
    // The engine picker starts on PocketSphinx, and one Down moves it to Whisper.
    QTest::keyClick(engineSection.enginePicker()->comboBox(), Qt::Key_Down);
    ASSERT_EQ(prefs.engine(), "whisper");
    EXPECT_TRUE(shown(engineSection.modelPicker()));
    EXPECT_EQ(engineSection.modelPicker()->titles(),
              QStringList({"ggml-tiny — on this computer", "ggml-base — 142 MB download"}));
    // Having a model on the computer doesn't select it: the choice stays ggml-base although
    // ggml-tiny is the one installed.
    EXPECT_EQ(engineSection.modelPicker()->currentId(), "ggml-base");
    EXPECT_FALSE(shown(language.pocketSphinxBlock()));
    EXPECT_FALSE(shown(language.firstPicker()));
    // The language setting is still "mixed". With Whisper that entry is titled Auto-detect, and
    // the two language pickers that belong to it are hidden.
    EXPECT_EQ(language.languagePicker()->currentTitle(), "Auto-detect (any language)");
    EXPECT_TRUE(language.whisperNote()->text().startsWith("Whisper works out the language"));

    // "system" is resolved through the pane's es_CO locale, so the note names Spanish (Colombia)
    // and not the setting's own word.
    prefs.setLocaleID("system");
    EXPECT_EQ(language.whisperNote()->text(),
              "Whisper is locked to Spanish (Colombia). Choose Auto-detect to let it switch "
              "mid-sentence.");

    // A model that finished downloading meanwhile is shown as on this computer.
    installModel("ggml-base");
    // Nothing but this call comes between the new file and the check, so the picker must have
    // looked at the folder again by the time it returns.
    whisper->unload();
    EXPECT_EQ(engineSection.modelPicker()->titles().last(), "ggml-base — on this computer");
}

TEST_F(SettingsPaneTest, ALanguageWithoutAModelStaysListedAndSaysSo) {
    // Installed: the two mixed languages (the fixture's); chosen: one that has no model.
    prefs.setLocaleID("de-DE");
    makePane();
    ChoicePicker& picker = *pane->languageSettings()->languagePicker();
    EXPECT_EQ(picker.currentId(), "de-DE");
    EXPECT_EQ(picker.currentTitle(), "German (Germany) — not downloaded");
    // The first and second language pickers belong to "mixed", so a single chosen language hides
    // them.
    EXPECT_FALSE(shown(pane->languageSettings()->firstPicker()));

    // The mark is about offline speech models per language, which Whisper doesn't use, so changing
    // the engine retitles the entry in the same picker without a new pane.
    prefs.setEngine("whisper");
    EXPECT_EQ(picker.currentTitle(), "German (Germany)");
}

TEST_F(SettingsPaneTest, TheDetectedLanguagesFollowTheScanAndCheckAgainStartsOne) {
    // The state has to hold a finished scan that found nothing before the pane is made. Clearing
    // the list is not enough: the scan must be started and then finished to carry the empty result
    // over.
    languages.installed.clear();
    state->rescanLanguages();
    languages.finishScan();
    makePane();
    LanguageSettings& language = *pane->languageSettings();
    EXPECT_EQ(language.summary()->text(),
              "This computer has no offline speech model installed yet.");
    EXPECT_TRUE(language.checkAgainButton()->isEnabled());

    // The setup has already started a scan, so the click is measured as a difference.
    const int scans = languages.scansStarted;
    language.checkAgainButton()->click();
    EXPECT_EQ(languages.scansStarted, scans + 1);
    EXPECT_EQ(language.checkAgainButton()->text(), "Checking…");
    // Disabled until the scan ends, so a second click can't start another one meanwhile.
    EXPECT_FALSE(language.checkAgainButton()->isEnabled());
    EXPECT_EQ(language.summary()->text(),
              "Checking which languages this computer can transcribe offline…");

    // Changed while the scan is still open, so that finishing it delivers the new language.
    languages.installed = QStringList{"en-US"};
    languages.finishScan();
    EXPECT_EQ(language.summary()->text(),
              "Vesk detects 1 offline language: English (United States).");
    EXPECT_EQ(language.checkAgainButton()->text(), "Check again");

    language.modelsFolderButton()->click();
    EXPECT_EQ(opened, QStringList{support + "/speech-models"});
    // The callback just records the path and the test never makes this folder, so the click itself
    // must create it.
    EXPECT_TRUE(QDir(support + "/speech-models").exists());
}

// Every toggle writes its setting at once, by click and by its accessibility action, and
// follows the setting when something else changes it.
TEST_F(SettingsPaneTest, TogglesWriteTheirSettingsAndFollowThem) {
    makePane();
    // Each row pairs a toggle's label with its getter, its setter and the key it is stored under.
    // A new toggle needs one more row here.
    const struct {
        const char* text;
        bool (Prefs::*get)() const;
        void (Prefs::*set)(bool);
        const char* key;
    } toggles[] = {
        {"Remove filler words (um, este, o sea…)", &Prefs::removeFillers, &Prefs::setRemoveFillers,
         "removeFillers"},
        {"Let the recogniser add its own punctuation", &Prefs::autoPunctuation,
         &Prefs::setAutoPunctuation, "autoPunctuation"},
        {"Allow clipboard fallback", &Prefs::allowClipboardFallback,
         &Prefs::setAllowClipboardFallback, "allowClipboardFallback"},
        {"Always show the floating bar", &Prefs::showBarAlways, &Prefs::setShowBarAlways,
         "showBarAlways"},
        {"Play a tick when recording starts and stops", &Prefs::soundsEnabled,
         &Prefs::setSoundsEnabled, "soundsEnabled"},
        {"Launch at login", &Prefs::launchAtLogin, &Prefs::setLaunchAtLogin, "launchAtLogin"},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.text);
        QCheckBox* box = toggleNamed(QString::fromUtf8(t.text));
        ASSERT_TRUE(box);
        // Read rather than assumed, so the loop works whatever a setting's default is. With a
        // default of true, the click gives false, the toggle action true again, and the setter
        // false, which the box must show.
        const bool before = (prefs.*t.get)();
        EXPECT_EQ(box->isChecked(), before);
        box->click();
        EXPECT_EQ((prefs.*t.get)(), !before);
        // Looks in the store itself, since a preference that changed just in memory would pass the
        // check above.
        EXPECT_EQ(store.value(t.key), QVariant(!before));
        doAction(box, QAccessibleActionInterface::toggleAction());
        EXPECT_EQ((prefs.*t.get)(), before);
        (prefs.*t.set)(!before);
        EXPECT_EQ(box->isChecked(), !before);
    }

    // Kept out of the table because it is shown disabled and unchecked, with no setting to write.
    QCheckBox* context = toggleNamed("Context awareness");
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->isChecked());
    EXPECT_FALSE(context->isEnabled());
}

TEST_F(SettingsPaneTest, AppSectionShowsTheWalkthroughAndOpensTheWordsFolder) {
    makePane();
    AppSettings& app = *pane->appSettings();
    app.walkthroughButton()->click();
    EXPECT_EQ(walkthroughs, 1);
    // The home folder is the test's root: the folder is written from "~".
    EXPECT_EQ(app.wordsNote()->text(), "Your words stay in "
                                       "~/AppSectionShowsTheWalkthroughAndOpensTheWordsFolder/"
                                       "words. Free, unlimited, no account.");
    app.folderButton()->click();
    // The callback gets the full path, although the note above it shortens the home folder to "~".
    EXPECT_EQ(opened, QStringList{support + "/words"});
}

TEST_F(SettingsPaneTest, UpdatesFollowTheUpdaterAndKeepTheBackgroundChoiceWhileOff) {
    makePane();
    UpdateSettings& section = *pane->updateSettings();
    EXPECT_EQ(section.subtitle()->text(), "Vesk 1.2.3. Not checked yet.");
    // The button follows whether the updater can check, which it can't until updates.set(true, …)
    // below.
    EXPECT_FALSE(section.checkNowButton()->isEnabled());
    EXPECT_FALSE(shown(section.waitingRow()));

    section.silentToggle()->click();
    EXPECT_TRUE(updates.automaticDownloads());
    EXPECT_TRUE(section.explanation()->text().startsWith("Vesk downloads updates quietly"));
    section.automaticToggle()->click();
    EXPECT_FALSE(updates.automaticChecks());
    // Turning automatic checks off disables the background toggle but leaves it checked and its
    // setting stored, so the user's choice is still there when checks are turned on again.
    EXPECT_FALSE(section.silentToggle()->isEnabled());
    EXPECT_TRUE(section.silentToggle()->isChecked());
    EXPECT_TRUE(updates.automaticDownloads());

    // 310 seconds ago. Minutes are rounded down, so the text says 5 until 360 seconds have passed,
    // which leaves a slow run 50 seconds before the check below would see 6.
    updates.set(true, "1.3.0", QDateTime::currentDateTime().addSecs(-5 * 60 - 10));
    EXPECT_TRUE(section.checkNowButton()->isEnabled());
    EXPECT_TRUE(shown(section.waitingRow()));
    EXPECT_TRUE(section.waitingRow()->findChild<QLabel*>()->text() ==
                "Vesk 1.3.0 is ready to install.");
    EXPECT_EQ(section.subtitle()->text(), "Vesk 1.2.3. Checked 5 minutes ago.");
    section.installButton()->click();
    section.checkNowButton()->click();
    // Installing and checking both go through the updater's one check command, so the two clicks
    // count as two.
    EXPECT_EQ(updates.checks, 2);
}

// Tab goes through the controls as they read, top to bottom, and each has a name a screen
// reader says.
TEST_F(SettingsPaneTest, TabVisitsNamedControlsInReadingOrder) {
    // The first and second language pickers are shown for "mixed", so they take part in the tab
    // order.
    prefs.setLocaleID("mixed");
    makePane();
    pane->activateWindow();
    QWidget* first = pane->hotKeySettings()->holdPicker()->comboBox();
    first->setFocus();
    QStringList names;
    QWidget* widget = first;
    // The focus chain is a ring, so the walk ends on coming back to the first control. The test
    // stands at the bottom because the walk also begins there.
    do {
        // The chain holds hidden and disabled widgets, labels and containers too. This keeps the
        // ones Tab would stop at inside the pane.
        if (widget->isVisibleTo(pane.get()) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && widget != pane.get() &&
            pane->isAncestorOf(widget)) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            names << accessible->text(QAccessible::Name);
            // A control without a name is listed by its class, so the failed comparison shows
            // which kind of widget lacks one.
            if (names.last().isEmpty())
                names.last() = widget->metaObject()->className();
        }
        widget = widget->nextInFocusChain();
    } while (widget != first);
    // The model picker and the install button are missing because they are hidden in this state;
    // Context awareness and the button that checks for updates are missing because they are
    // disabled.
    EXPECT_EQ(
        names,
        QStringList({"Hold to talk", "Hands-free toggle", "Speech engine", "Speech language",
                     "First language", "Second language", "Check again",
                     "Open the speech models folder", "Remove filler words (um, este, o sea…)",
                     "Let the recogniser add its own punctuation", "Allow clipboard fallback",
                     "Always show the floating bar", "Play a tick when recording starts and stops",
                     "Launch at login", "Show permission walkthrough again", "Open folder",
                     "Check for updates automatically", "Install them in the background"}));
}

TEST(SettingsLists, LanguageOptionsKeepChosenLanguagesAndMarkThoseWithoutAModel) {
    FakeLanguageAvailability availability;
    availability.installed = {"en-US", "es-ES"};
    const QStringList installed = {"en-US", "es-ES"};
    // The inputs read: the scanned languages, the chosen setting, the first and second language,
    // and whether the engine is Whisper. In the third row en-US goes unmarked although the scan
    // list is empty, because the mark depends on the availability object and not on that list. In
    // the last row xx-YY has no known name and is shown by its code.
    const struct {
        const char* name;
        SettingsLists::LanguageInputs inputs;
        QList<Choice> expected;
    } cases[] = {
        {"the installed ones, in the scan's order",
         {installed, "mixed", "en-US", "es-ES", false},
         {{"en-US", "English (United States)"}, {"es-ES", "Spanish (Spain)"}}},
        {"chosen languages follow, each once, never mixed or system",
         {installed, "de-DE", "es-CO", "de-DE", false},
         {{"en-US", "English (United States)"},
          {"es-ES", "Spanish (Spain)"},
          {"de-DE", "German (Germany) — not downloaded"},
          {"es-CO", "Spanish (Colombia) — not downloaded"}}},
        {"system is not a language",
         {{}, "system", "en-US", "en-US", false},
         {{"en-US", "English (United States)"}}},
        {"Whisper marks nothing",
         {{}, "mixed", "es-CO", "xx-YY", true},
         {{"es-CO", "Spanish (Colombia)"}, {"xx-YY", "xx-YY"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsLists::languageOptions(c.inputs, availability), c.expected) << c.name;

    // The two fixed entries come ahead of the languages, which keep the order and titles they were
    // given.
    EXPECT_EQ(SettingsLists::languageChoices(false, {{"en-US", "English"}}),
              (QList<Choice>{{"mixed", "Two languages (mixed)"},
                             {"system", "System language"},
                             {"en-US", "English"}}));
    EXPECT_EQ(SettingsLists::languageChoices(true, {}).first().title, "Auto-detect (any language)");
}

TEST(SettingsLists, SentencesForTheScanTheLockedLanguageAndTheLastCheck) {
    using SettingsLists::detectedSummary;
    EXPECT_EQ(detectedSummary(true, {}),
              "Checking which languages this computer can transcribe offline…");
    EXPECT_EQ(detectedSummary(false, {}),
              "This computer has no offline speech model installed yet.");
    // While a scan runs, languages already known stay in the sentence. "Checking…" is for a scan
    // with nothing to show yet.
    EXPECT_EQ(detectedSummary(true, {"en-US"}),
              "Vesk detects 1 offline language: English (United States).");
    EXPECT_EQ(detectedSummary(false, {"en-US", "xx"}),
              "Vesk detects 2 offline languages: English (United States), xx.");

    using SettingsLists::lockedName;
    // The second argument matters for "system" alone; a specific language ignores it, and one
    // without a known name is given back as its code.
    EXPECT_EQ(lockedName("system", "es_CO"), "Spanish (Colombia)");
    EXPECT_EQ(lockedName("de-DE", "es_CO"), "German (Germany)");
    EXPECT_EQ(lockedName("zz-QQ", "es_CO"), "zz-QQ");

    // A fixed time passed in as now keeps the phrases independent of the clock.
    const QDateTime now(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
    // Units are rounded down: 59 seconds is still "just now", 359 seconds is 5 minutes, and 15
    // days is 2 weeks. The negative age is a check 30 seconds in the future, as after a clock
    // change, and also reads "just now".
    const struct {
        qint64 secondsBefore;
        const char* phrase;
    } ages[] = {{-30, "just now"},          {59, "just now"},
                {60, "1 minute ago"},       {5 * 60 + 59, "5 minutes ago"},
                {3600, "1 hour ago"},       {2 * 86400, "2 days ago"},
                {15 * 86400, "2 weeks ago"}};
    for (const auto& age : ages)
        EXPECT_EQ(SettingsLists::ago(now.addSecs(-age.secondsBefore), now), age.phrase)
            << age.secondsBefore;
}

} // namespace
} // namespace vesk
