/*
 * Lays out the language controls once and derives what they show from the settings and the app
 * state in a single method, refresh(). A pick goes straight into Prefs and "Check again" into
 * AppState; their change signals then lead back to refresh(), which fills the pickers, words the
 * notes and decides what is visible. The engine splits the section: the PocketSphinx block and the
 * Whisper note are never wanted together, and the two extra pickers need the mixed choice as well.
 */
#include "ui/settings/LanguageSettings.h"

#include "state/AppState.h"
#include "state/Prefs.h"
#include "ui/settings/ChoicePicker.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsLists.h"
#include "ui/style/Divider.h"
#include "ui/style/Style.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

// The summary and both buttons are created as children of pocketSphinx_, so that member has to
// stay declared before them: members are initialised in declaration order, whatever the order
// written here. with_ holds references, so the settings, the state and the availability must
// outlive this widget.
LanguageSettings::LanguageSettings(const Collaborators& with, QWidget* parent)
    : QWidget(parent), with_(with), language_(new ChoicePicker(tr("Speech language"), this)),
      first_(new ChoicePicker(tr("First language"), this)),
      second_(new ChoicePicker(tr("Second language"), this)),
      mixedNote_(SettingsControls::note(
          tr("Vesk runs both models over the same recording and keeps whichever comes back more "
             "confident, so one sentence can switch language halfway. Both have to be "
             "downloaded for that to help."),
          this)),
      whisperNote_(SettingsControls::note(QString(), this)), pocketSphinx_(new QWidget(this)),
      summary_(SettingsControls::note(QString(), pocketSphinx_)),
      checkAgain_(Style::button(tr("Check again"), pocketSphinx_)),
      openModels_(Style::button(tr("Open the speech models folder"), pocketSphinx_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(language_);
    column->addWidget(first_);
    column->addWidget(second_);
    column->addWidget(mixedNote_);
    column->addWidget(whisperNote_);
    column->addWidget(pocketSphinx_);

    // Everything that matters only to PocketSphinx sits in this one container, so refresh() can
    // show or hide it with a single call.
    auto* block = new QVBoxLayout(pocketSphinx_);
    block->setContentsMargins(0, 2, 0, 0);
    block->setSpacing(8);
    block->addWidget(new Divider(pocketSphinx_));
    auto* detected = new QHBoxLayout;
    detected->setSpacing(8);
    // The stretch of 1 gives the summary all the spare width, while the button keeps its own size.
    // Both are held to the top, so the button stays by the first line when the summary wraps.
    detected->addWidget(summary_, 1, Qt::AlignTop);
    detected->addWidget(checkAgain_, 0, Qt::AlignTop);
    block->addLayout(detected);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(openModels_);
    folderRow->addStretch();
    block->addLayout(folderRow);
    block->addWidget(SettingsControls::note(
        tr("PocketSphinx reads each language from a folder named after it (such as de-DE) in "
           "%1, holding the language's acoustic model folder, its .dict pronunciation "
           "dictionary and its .lm.bin language model. Put a model there, then press Check "
           "again. The models Debian's pocketsphinx packages install are found as well.")
            .arg(SettingsControls::homeRelative(with_.speechModelsFolder)),
        pocketSphinx_));

    // The pickers write to the settings without going through this class. What depends on the new
    // value is updated by the change signals connected below.
    connect(language_, &ChoicePicker::chosen, &with_.prefs, &Prefs::setLocaleID);
    connect(first_, &ChoicePicker::chosen, &with_.prefs, &Prefs::setMixedA);
    connect(second_, &ChoicePicker::chosen, &with_.prefs, &Prefs::setMixedB);
    connect(checkAgain_, &QPushButton::clicked, &with_.state, &AppState::rescanLanguages);
    connect(openModels_, &QPushButton::clicked, this, [this] {
        // The folder is made on the way, so there is a place to put the first model in.
        QDir().mkpath(with_.speechModelsFolder);
        // The callback is optional. Calling an empty std::function would throw, so without one the
        // button just makes the folder.
        if (with_.openFolder)
            with_.openFolder(with_.speechModelsFolder);
    });
    // The list compiles only while these signals share one signature, since all its elements must
    // have the same type. A signal with other parameters needs its own connect.
    for (auto signal : {&Prefs::engineChanged, &Prefs::localeIDChanged, &Prefs::mixedAChanged,
                        &Prefs::mixedBChanged})
        connect(&with_.prefs, signal, this, &LanguageSettings::refresh);
    // A scan's answers (and the refreshed availability that follows) change the titles.
    for (auto signal : {&AppState::installedLanguagesChanged, &AppState::scanningLanguagesChanged,
                        &AppState::missingLanguagesChanged})
        connect(&with_.state, signal, this, &LanguageSettings::refresh);
    // The signals report later changes only, so the first fill has to be done here, once every
    // widget exists.
    refresh();
}

// Works from the current values and not from the signal that fired, so it can be called at any
// time and in any order. A new setting that affects the section needs its signal connected in the
// constructor too.
void LanguageSettings::refresh() {
    const Prefs& prefs = with_.prefs;
    const bool whisper = prefs.speechEngine() == SpeechEngine::whisper;
    const bool mixed = prefs.localeID() == QLatin1String("mixed");
    // One list serves all three pickers, so the speech language and the two mixed languages are
    // offered from the same scan. The stored choices go in along with the installed languages.
    const QList<SettingsLists::Choice> options =
        SettingsLists::languageOptions({with_.state.installedLanguages(), prefs.localeID(),
                                        prefs.mixedA(), prefs.mixedB(), whisper},
                                       with_.languages);
    language_->setChoices(SettingsLists::languageChoices(whisper, options), prefs.localeID());

    // "mixed" can stay stored while Whisper is the engine. The two pickers are then hidden, and
    // the Whisper note below speaks of automatic detection instead.
    const bool pickTwo = mixed && !whisper;
    first_->setVisible(pickTwo);
    second_->setVisible(pickTwo);
    mixedNote_->setVisible(pickTwo);
    // Hidden pickers keep their old entries. That does no harm because whatever makes them visible
    // again, a change of engine or of language, comes through here and refills them first.
    if (pickTwo) {
        first_->setChoices(options, prefs.mixedA());
        second_->setChoices(options, prefs.mixedB());
    }

    whisperNote_->setVisible(whisper);
    if (whisper) {
        whisperNote_->setText(
            mixed ? tr("Whisper works out the language itself, so one sentence can switch "
                       "between Spanish and English. Pick a specific language only if it keeps "
                       "guessing wrong.")
                  : tr("Whisper is locked to %1. Choose Auto-detect to let it switch "
                       "mid-sentence.")
                        .arg(SettingsLists::lockedName(prefs.localeID(), with_.systemLocale)));
    }

    pocketSphinx_->setVisible(!whisper);
    // While a scan runs the button is disabled and reads "Checking…", so a second scan can't be
    // requested from here. The state's signal for the end of the scan brings back the label and
    // the click.
    const bool scanning = with_.state.scanningLanguages();
    summary_->setText(SettingsLists::detectedSummary(scanning, with_.state.installedLanguages()));
    checkAgain_->setText(scanning ? tr("Checking…") : tr("Check again"));
    checkAgain_->setEnabled(!scanning);
}

} // namespace vesk
