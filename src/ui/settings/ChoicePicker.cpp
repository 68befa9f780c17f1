/*
 * Keeps a combo box in step with a list of id and title pairs. Data comes in through setChoices()
 * and goes out through chosen(), which fires for the user's picks alone. An owner can therefore
 * store a pick and refill the picker from the stored value without causing a loop.
 */
#include "ui/settings/ChoicePicker.h"

#include "ui/settings/PickerAccessible.h"
#include "ui/style/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

namespace vesk {

ChoicePicker::ChoicePicker(const QString& label, QWidget* parent)
    : QWidget(parent), label_(Style::label(label, 13, QFont::Normal, Style::Tone::primary, this,
                                           /*wrap=*/false)),
      combo_(new PickerComboBox(this)) {
    // Its entries can be chosen through the accessibility bus.
    QAccessible::installFactory(&PickerAccessible::create);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(label_);
    row->addWidget(combo_, 1);
    label_->setBuddy(combo_);
    combo_->setAccessibleName(label);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(12);
    // activated is emitted for a user's choice, even of the entry already selected, and not when
    // code moves the index.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < choices_.size())
            emit chosen(choices_.at(index).id);
    });
}

void ChoicePicker::setChoices(const QList<SettingsLists::Choice>& choices, const QString& current) {
    QList<SettingsLists::Choice> shown = choices;
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [&](const auto& choice) { return choice.id == current; });
    if (found == shown.end() && !current.isEmpty())
        shown.append({current, current});
    // Searched again because the append may have added the entry. With three choices and an
    // unlisted current value, that value sits at index 3 of 4.
    const int index = int(std::find_if(shown.begin(), shown.end(),
                                       [&](const auto& choice) { return choice.id == current; }) -
                          shown.begin());
    const QSignalBlocker quiet(combo_);
    // An unchanged list keeps its entries and only the selection moves.
    if (shown != choices_) {
        choices_ = shown;
        combo_->clear();
        for (const SettingsLists::Choice& choice : choices_)
            combo_->addItem(choice.title, choice.id);
    }
    // An empty current value that matches no choice leaves the index equal to the size, which
    // becomes -1, nothing selected.
    combo_->setCurrentIndex(index < choices_.size() ? index : -1);
}

void ChoicePicker::alignLabels(const QList<ChoicePicker*>& pickers) {
    int widest = 0;
    for (const ChoicePicker* picker : pickers)
        widest = std::max(widest, picker->label_->sizeHint().width());
    for (ChoicePicker* picker : pickers)
        picker->label_->setMinimumWidth(widest);
}

QString ChoicePicker::currentId() const {
    return combo_->currentData().toString();
}

QString ChoicePicker::currentTitle() const {
    return combo_->currentText();
}

QStringList ChoicePicker::titles() const {
    QStringList result;
    for (const SettingsLists::Choice& choice : choices_)
        result << choice.title;
    return result;
}

} // namespace vesk
