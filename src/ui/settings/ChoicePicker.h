#pragma once

#include "ui/settings/SettingsLists.h"

#include <QWidget>

class QLabel;

namespace vesk {

class PickerComboBox;

// A labelled pop-up list of choices, each a stored value under a title. Choosing an entry
// announces its value; filling the list again (the choices or the current value changed
// elsewhere) announces nothing.
class ChoicePicker : public QWidget {
    Q_OBJECT
  public:
    ChoicePicker(const QString& label, QWidget* parent = nullptr);

    // Shows `choices` with `current` selected; a current value that is not among them is added
    // under its own name, so a stored value is never silently replaced.
    void setChoices(const QList<SettingsLists::Choice>& choices, const QString& current);
    QList<SettingsLists::Choice> choices() const { return choices_; }
    QString currentId() const;
    QString currentTitle() const;
    QStringList titles() const;
    PickerComboBox* comboBox() const { return combo_; }

    // Gives the labels of `pickers` the width of the widest, so that their lists start in one
    // column.
    static void alignLabels(const QList<ChoicePicker*>& pickers);

  signals:
    void chosen(const QString& id);

  private:
    QLabel* label_;
    PickerComboBox* combo_;
    QList<SettingsLists::Choice> choices_;
};

} // namespace vesk
