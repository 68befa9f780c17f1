/*
 * Keeps a pair of translation languages, and which of them the user usually speaks, in step with
 * the settings. Each real showing empties the pickers and asks the translator for its languages
 * through the executor; the answer returns to the main thread, fills the pickers and moves the
 * stored pair onto the list. User changes are written to Prefs, and its change signals redraw the
 * controls and move the other language if the two collide. Two guards hold this together: showing_
 * drops outdated answers, and filling_ stops a redraw from being written back as a choice.
 */
#include "ui/settings/OutputSettings.h"

#include "ui/settings/PickerAccessible.h"

#include "base/MainThread.h"
#include "state/Prefs.h"
#include "stt/Languages.h"
#include "stt/LocalTranslator.h"
#include "ui/home/GestureGuide.h"
#include "ui/settings/TranslatePairRules.h"
#include "ui/style/Divider.h"
#include "ui/style/Style.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Both row labels take this width, so the pickers and the radio buttons start at the same x
// position.
constexpr int kLabelWidth = 150;
constexpr int kPickerWidth = 130;

QComboBox* picker(const QString& accessibleName, QWidget* parent) {
    // A picker whose name is its label and whose entries can be chosen over the accessibility
    // bus, as the other settings' pickers.
    QAccessible::installFactory(&PickerAccessible::create);
    // Qt ignores a factory it already has, so installing it again for the second picker adds
    // nothing.
    auto* result = new PickerComboBox(parent);
    result->setFixedWidth(kPickerWidth);
    result->setAccessibleName(accessibleName);
    return result;
}

QLabel* rowLabel(const QString& text, QWidget* parent) {
    QLabel* result = Style::label(text, 13, QFont::Normal, Style::Tone::primary, parent);
    result->setFixedWidth(kLabelWidth);
    return result;
}

} // namespace

OutputSettings::OutputSettings(Prefs& prefs, LocalTranslator& translator, Executor executor,
                               QWidget* parent)
    : QWidget(parent), prefs_(prefs), translator_(translator), executor_(std::move(executor)),
      first_(picker(tr("First language of the pair"), this)),
      second_(picker(tr("Second language of the pair"), this)),
      usualSpeech_(new QButtonGroup(this)),
      englishOnly_(Style::label(tr("This computer can only write English. Install Apertium's "
                                   "language pairs (such as apertium-eng-spa) to add the "
                                   "other languages."),
                                11, QFont::Normal, Style::Tone::secondary, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new GestureGuide(prefs, this));

    auto* divider = new QVBoxLayout;
    divider->setContentsMargins(0, 2, 0, 2);
    divider->addWidget(new Divider(this));
    column->addLayout(divider);

    auto* pair = new QHBoxLayout;
    pair->setSpacing(8);
    pair->addWidget(rowLabel(tr("Translate between"), this));
    pair->addWidget(first_);
    pair->addWidget(
        Style::label(QStringLiteral("↔"), 13, QFont::Normal, Style::Tone::secondary, this, false));
    pair->addWidget(second_);
    pair->addStretch();
    column->addLayout(pair);

    auto* usual = new QHBoxLayout;
    usual->setSpacing(8);
    QLabel* usualLabel = rowLabel(tr("I usually speak"), this);
    usual->addWidget(usualLabel, 0, Qt::AlignTop);
    auto* options = new QWidget(this);
    // Screen readers name the group by its label.
    options->setAccessibleName(usualLabel->text());
    auto* optionColumn = new QVBoxLayout(options);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    optionColumn->setSpacing(4);
    for (const UsualSpeech value : UsualSpeeches::all) {
        auto* option = new QRadioButton(options);
        // The enum value doubles as the button's id, which is how usualSpeechButton() finds it and
        // how the toggle handler turns it back into a setting. No value may be -1, because
        // QButtonGroup takes that as a request to assign an id itself.
        usualSpeech_->addButton(option, static_cast<int>(value));
        optionColumn->addWidget(option);
    }
    // This text is fixed. The other two options are named after the pair, so refreshUsualSpeech()
    // sets theirs.
    usualSpeechButton(UsualSpeech::detect)->setText(tr("Detect each time"));
    usual->addWidget(options, 1);
    column->addLayout(usual);
    column->addWidget(englishOnly_);

    // Any way a picker or an option changes (pointer, keys, a screen reader) writes the setting.
    connect(first_, &QComboBox::currentIndexChanged, this,
            [this] { pick(first_, &Prefs::setPairA); });
    connect(second_, &QComboBox::currentIndexChanged, this,
            [this] { pick(second_, &Prefs::setPairB); });
    // Changing the option in an exclusive group toggles two buttons, the old one off and the new
    // one on. Only the one switched on is written.
    connect(usualSpeech_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !filling_)
            prefs_.setUsualSpeech(static_cast<UsualSpeech>(id));
    });
    connect(&prefs, &Prefs::pairAChanged, this, &OutputSettings::firstChanged);
    connect(&prefs, &Prefs::pairBChanged, this, &OutputSettings::secondChanged);
    connect(&prefs, &Prefs::usualSpeechChanged, this, &OutputSettings::refreshUsualSpeech);
    // These run after the connects, so the pickers and buttons already emit while being filled;
    // filling_ keeps that from reaching the settings.
    refreshPickers();
    refreshUsualSpeech();
}

QRadioButton* OutputSettings::usualSpeechButton(UsualSpeech value) const {
    // The cast holds because the constructor adds nothing but radio buttons to the group. A value
    // absent from UsualSpeeches::all would give null, which the callers here don't check for.
    return static_cast<QRadioButton*>(usualSpeech_->button(static_cast<int>(value)));
}

void OutputSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window coming back from the panel was never left: only a real showing asks again.
    if (event->spontaneous())
        return;
    // Showing, hiding and showing again counts 1, 2, 3. An answer asked for at 1 no longer matches
    // at 3 and is dropped, however late it comes.
    ++showing_;
    targets_.clear();
    refreshPickers();
    loadTargets();
}

void OutputSettings::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // This mirrors showEvent(): a spontaneous hide must not count, because the spontaneous show
    // that follows asks nothing, and a dropped answer would leave the pickers empty.
    if (!event->spontaneous())
        ++showing_; // an answer still on its way is for a showing that is over
}

void OutputSettings::loadTargets() {
    const int showing = showing_;
    QPointer<OutputSettings> self(this);
    const LocalTranslator* translator = &translator_;
    // The translator outlives every window (the app's context owns it).
    executor_([self, showing, translator] {
        // This may run on another thread, so it touches only the captured translator and its own
        // list. The widget is looked at only after the post back to the main thread, where it is
        // destroyed and where the QPointer test therefore holds.
        const QStringList targets = translator->availableTargets(Languages::all());
        MainThread::post([self, showing, targets] {
            if (self && self->showing_ == showing)
                self->takeTargets(targets);
        });
    });
}

void OutputSettings::takeTargets(const QStringList& targets) {
    // The list is stored before any setting is written, since firstChanged() and secondChanged()
    // run during those writes and choose from targets_.
    targets_ = targets;
    refreshPickers();
    // Each write runs the other side's rule through its change signal.
    if (const auto first = TranslatePairRules::firstOnTargets(prefs_.pairA(), targets_))
        prefs_.setPairA(*first);
    // Both languages are read again here, because writing the first may already have moved the
    // second through firstChanged().
    if (const auto second =
            TranslatePairRules::secondOnTargets(prefs_.pairA(), prefs_.pairB(), targets_))
        prefs_.setPairB(*second);
}

// The language just changed stays and the other one gives way. With Spanish and English, choosing
// English as the first keeps it there and asks moveOff() for a new second. Writing that runs
// secondChanged(), and the exchange ends once moveOff() has nothing to return.
void OutputSettings::firstChanged() {
    refreshPickers();
    refreshUsualSpeech();
    if (const auto second = TranslatePairRules::moveOff(prefs_.pairB(), prefs_.pairA(), targets_,
                                                        TranslatePairRules::kSecondFallback))
        prefs_.setPairB(*second);
}

void OutputSettings::secondChanged() {
    refreshPickers();
    refreshUsualSpeech();
    if (const auto first = TranslatePairRules::moveOff(prefs_.pairA(), prefs_.pairB(), targets_,
                                                       TranslatePairRules::kFirstFallback))
        prefs_.setPairA(*first);
}

// An empty code means that no entry is current, as after clear(), and must not overwrite the
// stored language.
void OutputSettings::pick(QComboBox* picker, void (Prefs::*set)(const QString&)) {
    const QString code = picker->currentData().toString();
    if (!filling_ && !code.isEmpty())
        (prefs_.*set)(code);
}

void OutputSettings::refreshPickers() {
    // The rollback restores the earlier value, not plain false, so a refresh nested inside another
    // would not lift the guard too soon.
    const QScopedValueRollback filling(filling_, true);
    for (const auto& [picker, code] :
         {std::pair{first_, prefs_.pairA()}, std::pair{second_, prefs_.pairB()}}) {
        // The items change only with the targets, never under a picker the user is choosing in.
        bool sameItems = picker->count() == targets_.size();
        // Skipped when the counts differ, so at(i) stays within the list.
        for (int i = 0; sameItems && i < targets_.size(); ++i)
            sameItems = picker->itemData(i).toString() == targets_.at(i);
        if (!sameItems) {
            picker->clear();
            for (const QString& target : targets_)
                picker->addItem(Languages::displayName(target), target);
        }
        // findData() gives -1 for a language that is not offered. The picker then shows no choice,
        // while the stored setting is left as it is.
        picker->setCurrentIndex(picker->findData(code));
    }
    englishOnly_->setVisible(targets_.size() <= 1);
}

void OutputSettings::refreshUsualSpeech() {
    const QScopedValueRollback filling(filling_, true);
    usualSpeechButton(UsualSpeech::languageA)->setText(Languages::displayName(prefs_.pairA()));
    usualSpeechButton(UsualSpeech::languageB)->setText(Languages::displayName(prefs_.pairB()));
    // Checking one button unchecks the rest of the group. Both toggles reach the handler, where
    // filling_ stops them.
    usualSpeechButton(prefs_.usualSpeech())->setChecked(true);
}

} // namespace vesk
