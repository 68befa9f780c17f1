/*
 * Builds the whole settings page once, in the constructor, as a scrolling column of titled
 * sections. addSection appends to both the column's layout and sections_, so the order of the
 * calls is the order on screen and the order sectionTitles reports. The Translate and Microphone
 * contents come from factories passed in, and such a section is hidden when its factory yields
 * nothing. The toggles made here are bound to the shared Prefs, so no separate step saves them.
 */
#include "ui/settings/SettingsPane.h"

#include "state/Prefs.h"
#include "ui/settings/AppSettings.h"
#include "ui/settings/ChoicePicker.h"
#include "ui/settings/EngineSettings.h"
#include "ui/settings/HotKeySettings.h"
#include "ui/settings/LanguageSettings.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/UpdateSettings.h"
#include "ui/style/Style.h"
#include "ui/style/WheelGuard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr int kMargin = 34;
constexpr int kColumnWidth = 560;
constexpr int kSectionSpacing = 22;

} // namespace

SettingsPane::SettingsPane(const Collaborators& with, QWidget* parent) : QScrollArea(parent) {
    setAccessibleName(tr("Settings"));
    // Transparent: the Hub draws the pane background.
    setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, so wrapping text reflows as the window narrows; with
    // the horizontal bar off, the user has no bar to reach anything wider.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);

    // Has no parent until setWidget at the end hands it to the scroll area, which then owns it.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column_ = new QWidget(page);
    column_->setMaximumWidth(kColumnWidth);
    // The column grows first, up to its maximum, and the stretch takes what is left, which keeps
    // the column at the left. A viewport 1000 wide leaves 932 inside the margins: 560 for the
    // column and 372 empty.
    outer->addWidget(column_, 1);
    outer->addStretch(0);
    // addSection appends to this layout through column_->layout(), so it must be in place before
    // the first section is added.
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);
    column->addWidget(Style::label(tr("Settings"), 28, QFont::Bold, Style::Tone::primary, column_));

    Prefs& prefs = with.prefs;
    hotKey_ = new HotKeySettings(prefs);
    // Skipping the call leaves HotKeySettings with its null default, which means there is no
    // binding to report.
    if (with.keys)
        hotKey_->followKeys(with.keys);
    addSection(tr("Hotkey"))->add(hotKey_);

    addBuiltElsewhere(tr("Translate"), with.translateSection);

    engine_ = new EngineSettings(prefs, with.whisper);
    addSection(tr("Engine"))->add(engine_);
    // The card's factory is given engine_ as its argument, so this has to follow the creation of
    // engine_.
    if (with.whisperCard)
        engine_->setWhisperCard(with.whisperCard(engine_));

    // LanguageSettings keeps these collaborators as a member, references included, so prefs, state
    // and languages must outlive the pane. The initialisers have to stay in the order the struct
    // declares its fields.
    language_ = new LanguageSettings({.prefs = prefs,
                                      .state = with.state,
                                      .languages = with.languages,
                                      .speechModelsFolder = with.speechModelsFolder,
                                      .openFolder = with.openFolder,
                                      .systemLocale = with.systemLocale});
    addSection(tr("Language"))->add(language_);

    addBuiltElsewhere(tr("Microphone"), with.microphone);

    // The section is made before its controls because it is passed to them as their parent.
    SettingsSection* text = addSection(tr("Text"));
    text->add(SettingsControls::toggle(tr("Remove filler words (um, este, o sea…)"), prefs,
                                       &Prefs::removeFillers, &Prefs::setRemoveFillers,
                                       &Prefs::removeFillersChanged, text));
    text->add(SettingsControls::toggle(tr("Let the recogniser add its own punctuation"), prefs,
                                       &Prefs::autoPunctuation, &Prefs::setAutoPunctuation,
                                       &Prefs::autoPunctuationChanged, text));
    text->add(SettingsControls::note(
        tr("PocketSphinx writes no punctuation of its own: with this on, each dictation ends "
           "with a full stop and “I” is written as a capital."),
        text));
    text->add(SettingsControls::note(spokenPunctuationHint(), text));

    SettingsSection* insertion = addSection(tr("Insertion"));
    insertion->add(SettingsControls::toggle(
        tr("Allow clipboard fallback"), prefs, &Prefs::allowClipboardFallback,
        &Prefs::setAllowClipboardFallback, &Prefs::allowClipboardFallbackChanged, insertion));
    insertion->add(SettingsControls::note(
        tr("Leave this off. Clipboard paste is what breaks Claude Code and other tools."),
        insertion));

    SettingsSection* privacy = addSection(tr("Privacy"));
    // A plain check box, not a bound toggle: the value is read once from a function called without
    // a Prefs object, and the box is disabled so the user cannot change it.
    auto* context = new QCheckBox(tr("Context awareness"), privacy);
    context->setFont(Style::font(13));
    context->setChecked(Prefs::contextAwareness());
    context->setEnabled(false);
    privacy->add(context);
    privacy->add(SettingsControls::note(
        tr("Off, and not built. Vesk never reads your screen and never takes a screenshot."),
        privacy));

    app_ = new AppSettings({.prefs = prefs,
                            .showWalkthrough = with.showWalkthrough,
                            .wordsFolder = with.wordsFolder,
                            .openFolder = with.openFolder});
    addSection(tr("App"))->add(app_);

    updates_ = new UpdateSettings(with.updates);
    addSection(tr("Updates"))->add(updates_);

    // Takes the spare height when the page is taller than its sections, so that they stay together
    // at the top.
    column->addStretch();
    // findChildren searches all levels below column_, but only finds pickers that exist by now, so
    // this comes after the last section. A picker added later would keep its own label width.
    ChoicePicker::alignLabels(column_->findChildren<ChoicePicker*>());
    setWidget(page);
    // Scrolling the page never changes a picker that passes under the pointer.
    WheelGuard::install(this);
}

QString SettingsPane::spokenPunctuationHint() {
    //: The words quoted are commands the text cleaner knows in the language of the
    //: translation (Spanish: coma, punto, nueva línea).
    return tr("Spoken punctuation always works: say “comma”, “period”, “new line”.");
}

// Returns the section so that the caller can fill it and use it as a parent. The column owns it as
// its child widget; sections_ only records the order.
SettingsSection* SettingsPane::addSection(const QString& title) {
    auto* section = new SettingsSection(title, column_);
    column_->layout()->addWidget(section);
    sections_ << section;
    return section;
}

// The section is created first because the factory needs it as an argument, so one without content
// is hidden afterwards. An empty factory and one that returns null end the same way, and the
// layout gives a hidden section no space.
void SettingsPane::addBuiltElsewhere(const QString& title, const SectionFactory& factory) {
    SettingsSection* section = addSection(title);
    QWidget* content = factory ? factory(section) : nullptr;
    if (content)
        section->add(content);
    else
        section->hide();
}

// Includes the sections hidden for lack of content, since they stay in sections_.
QStringList SettingsPane::sectionTitles() const {
    QStringList titles;
    for (const SettingsSection* section : sections_)
        titles << section->title();
    return titles;
}

} // namespace vesk
