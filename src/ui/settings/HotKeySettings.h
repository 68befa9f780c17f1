#pragma once

#include <QWidget>

class QLabel;

namespace vesk {

class ChoicePicker;
class HotKeyCenter;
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
    // What the desktop really does with the key, where it binds it itself; hidden otherwise.
    QLabel* binding() const { return binding_; }
    // Says which key the running hotkeys bound, and whether it toggles (null: nothing to say).
    void followKeys(const HotKeyCenter* keys);

  private:
    void refresh();

    Prefs& prefs_;
    ChoicePicker* hold_;
    ChoicePicker* handsFree_;
    QLabel* warning_;
    QLabel* binding_;
    const HotKeyCenter* keys_ = nullptr;
};

} // namespace vesk
