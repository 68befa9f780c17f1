#pragma once

#include "ui/style/Card.h"

#include <functional>

class QLabel;
class QPushButton;

namespace vesk {

class AppState;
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

  private:
    void refresh();

    AppState& state_;
    Prefs& prefs_;
    StatusDot* dot_;
    QLabel* headline_;
    QLabel* detail_;
    QPushButton* walkthrough_;
};

} // namespace vesk
