#pragma once

#include "base/Phase.h"

#include <QColor>
#include <QWidget>

namespace vesk {

// A 9-pixel dot in the colour of the dictation's phase, or the danger colour while something
// Vesk needs is missing.
class StatusDot : public QWidget {
    Q_OBJECT
  public:
    explicit StatusDot(QWidget* parent = nullptr);

    void set(Phase phase, bool blocked);
    QColor colour() const { return colourFor(phase_, blocked_); }

    static QColor colourFor(Phase phase, bool blocked);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Phase phase_ = Phase::idle;
    bool blocked_ = false;
};

} // namespace vesk
