#pragma once

#include "ui/style/Card.h"

#include <functional>

class QLabel;
class QPushButton;

namespace vesk {

class AppState;
class HotKeyCenter;
class Prefs;
class StatusDot;

// What Vesk is doing: the status dot, a headline and a detail line, redrawn as the state and the
// settings change.
class StatusCard : public Card {
    Q_OBJECT
  public:
    // `showWalkthrough` opens the walkthrough; the card offers it while it is unfinished.
    StatusCard(AppState& state, Prefs& prefs, std::function<void()> showWalkthrough,
               QWidget* parent = nullptr);

    QString headline() const;
    QString detail() const;
    StatusDot* dot() const { return dot_; }
    QPushButton* walkthroughButton() const { return walkthrough_; }
    // Names the key the running hotkeys bound (null: the chosen key).
    void followKeys(const HotKeyCenter* keys);

  private:
    void refresh();

    AppState& state_;
    Prefs& prefs_;
    const HotKeyCenter* keys_ = nullptr;
    StatusDot* dot_;
    QLabel* headline_;
    QLabel* detail_;
    QPushButton* walkthrough_;
};

} // namespace vesk
