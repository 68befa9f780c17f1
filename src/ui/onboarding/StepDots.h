#pragma once

#include <QStringList>
#include <QWidget>

namespace vesk {

// A row of small dots, one per step, the current step's in the accent colour. Each dot is named
// for assistive technology ("Step 2 of 5: Microphone"), the current one described as such.
class StepDots : public QWidget {
    Q_OBJECT
  public:
    // One dot for each of `names`, the steps' names in order.
    StepDots(const QStringList& names, QWidget* parent = nullptr);

    void setCurrent(int current);
    int current() const { return current_; }
    // The dots, in order.
    QList<QWidget*> dots() const { return dots_; }

  private:
    QList<QWidget*> dots_;
    int current_ = -1;
};

} // namespace vesk
