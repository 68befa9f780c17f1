/*
 * Tells the user which recognition languages lack an offline model and offers ways forward. The
 * constructor lays out the widgets with empty texts and connects the signals; refresh() then
 * derives visibility, tint, wording and button state from AppState, at the end of construction and
 * again on every connected change. The buttons call Permissions and AppState directly, so a
 * rescan's outcome returns through AppState's signals and not from the click.
 */
#include "ui/home/LanguageBanner.h"

#include "state/AppState.h"
#include "state/Permissions.h"
#include "state/Prefs.h"
#include "stt/LocaleNames.h"
#include "ui/brand/Brand.h"
#include "ui/style/Divider.h"
#include "ui/style/Style.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

LanguageBanner::LanguageBanner(AppState& state, Prefs& prefs, Permissions& permissions,
                               QWidget* parent)
    : Card(0, 12, parent), state_(state),
      title_(Style::label(QString(), 14, QFont::DemiBold, Style::Tone::primary, this)),
      text_(Style::label(QString(), 12, QFont::Normal, Style::Tone::secondary, this)),
      help_(Style::button(tr("Show how to add languages"), this)),
      checkAgain_(Style::button(tr("Check again"), this)), whisperSection_(new QWidget(this)),
      whisperSlot_(new QVBoxLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(title_);
    column->addWidget(text_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(help_);
    buttons->addWidget(checkAgain_);
    buttons->addStretch();
    column->addLayout(buttons);

    // The way out that needs no system model: shown once a Whisper card is put in.
    auto* whisper = new QVBoxLayout(whisperSection_);
    whisper->setContentsMargins(0, 2, 0, 0);
    whisper->setSpacing(8);
    whisper->addWidget(new Divider(whisperSection_));
    whisper->addWidget(Style::label(tr("Or stop waiting on the system"), 13, QFont::DemiBold,
                                    Style::Tone::primary, whisperSection_));
    // The slot layout is created without a parent; nesting it here gives it one, so that widgets
    // added to it later become children of the section.
    whisper->addLayout(whisperSlot_);
    // Hides the divider and heading along with the empty slot, until setWhisperCard() shows them
    // all together.
    whisperSection_->hide();
    column->addWidget(whisperSection_);

    connect(help_, &QPushButton::clicked, &permissions, &Permissions::openDictationSettings);
    connect(checkAgain_, &QPushButton::clicked, &state, &AppState::rescanLanguages);
    connect(&state, &AppState::missingLanguagesChanged, this, &LanguageBanner::refresh);
    connect(&state, &AppState::scanningLanguagesChanged, this, &LanguageBanner::refresh);
    // Whether every language is missing also follows the languages chosen, even when the
    // missing ones stay the same.
    connect(&prefs, &Prefs::changed, this, &LanguageBanner::refresh);
    // The signals report only later changes, so the starting state has to be read once here.
    refresh();
}

QString LanguageBanner::title(bool everyLanguageMissing) {
    return everyLanguageMissing ? tr("Vesk cannot transcribe yet")
                                : tr("One language is missing its offline model");
}

// For de-DE and fr-FR, %1 becomes both display names joined by a comma and %2 becomes de-DE. An
// empty list is accepted and leaves both places blank; refresh() passes one when nothing is
// missing, while the banner is hidden.
QString LanguageBanner::text(const QStringList& missingLanguages) {
    QStringList names;
    for (const QString& id : missingLanguages)
        names << LocaleNames::displayName(id);
    //: %1: the languages' names; %2: the identifier of the first, such as de-DE.
    return tr("The system has no offline speech model for %1. Put a PocketSphinx model for it (its "
              "acoustic model folder, a .dict dictionary and a .lm.bin language model) in a "
              "folder named after the language, such as %2, in Vesk's speech-models folder. "
              "Vesk will pick it up on its own.")
        .arg(names.join(QStringLiteral(", ")), missingLanguages.value(0));
}

// The card must not be null. Adding it to the slot comes first because it moves the card into the
// banner's window, and setTabOrder() needs both widgets in the same window. A second call would
// add another card below the first.
void LanguageBanner::setWhisperCard(QWidget* card) {
    whisperSlot_->addWidget(card);
    whisperSection_->show();
    // Made after the banner, the card's controls would come last in the Tab order: put them
    // right after the banner's buttons, where they are read.
    QList<QWidget*> controls = card->findChildren<QWidget*>();
    // findChildren() returns descendants only, so the card itself is added in front in case it
    // takes focus.
    controls.prepend(card);
    QWidget* previous = checkAgain_;
    for (QWidget* control : controls) {
        // Skips labels, containers and click-only widgets. With a plain card holding buttons A and
        // B, the order becomes Check again, A, B; `previous` moves on only past widgets that Tab
        // can reach, which keeps the chain unbroken.
        if (control->focusPolicy() & Qt::TabFocus) {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

QString LanguageBanner::titleText() const {
    return title_->text();
}

QString LanguageBanner::bodyText() const {
    return text_->text();
}

// Safe to call at any time and in any order of signals, since it reads everything afresh from
// AppState and keeps no state of its own.
void LanguageBanner::refresh() {
    const QStringList missing = state_.missingLanguages();
    setVisible(!missing.isEmpty());
    const bool everyMissing = state_.everyLanguageMissing();
    setTint(everyMissing ? Brand::danger() : Brand::accentA());
    title_->setText(title(everyMissing));
    text_->setText(text(missing));
    const bool scanning = state_.scanningLanguages();
    checkAgain_->setText(scanning ? tr("Checking…") : tr("Check again"));
    // Disabled during a scan, so this button cannot ask for a second one; the
    // scanningLanguagesChanged signal brings control back here to enable it again.
    checkAgain_->setEnabled(!scanning);
}

} // namespace vesk
