#pragma once

#include <QWidget>

class QLabel;

namespace vesk {

class ChoicePicker;
class Prefs;

// The Hotkey section: the hold key (never "Off"), the hands-free key (or "Off"), what each does,
// and a warning in the danger colour when a chosen key has a caveat (Fn).
class HotKeySettings : public QWidget {
    Q_OBJECT
  public:
    explicit HotKeySettings(Prefs& prefs, QWidget* parent = nullptr);

    ChoicePicker* holdPicker() const { return hold_; }
    ChoicePicker* handsFreePicker() const { return handsFree_; }
    // Shown only when there is a caveat.
    QLabel* warning() const { return warning_; }

  private:
    void refresh();

    Prefs& prefs_;
    ChoicePicker* hold_;
    ChoicePicker* handsFree_;
    QLabel* warning_;
};

} // namespace vesk
