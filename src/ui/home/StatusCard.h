#pragma once

#include "ui/style/Card.h"

class QLabel;

namespace vesk {

class AppState;
class Prefs;
class StatusDot;

// What Vesk is doing: the status dot, a headline and a detail line, redrawn as the state and the
// settings change.
class StatusCard : public Card {
    Q_OBJECT
  public:
    StatusCard(AppState& state, Prefs& prefs, QWidget* parent = nullptr);

    QString headline() const;
    QString detail() const;
    StatusDot* dot() const { return dot_; }

  private:
    void refresh();

    AppState& state_;
    Prefs& prefs_;
    StatusDot* dot_;
    QLabel* headline_;
    QLabel* detail_;
};

} // namespace vesk
