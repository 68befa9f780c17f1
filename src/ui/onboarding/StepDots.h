#pragma once

#include <QWidget>

namespace vesk {

// A row of small dots, the current step's in the accent colour.
class StepDots : public QWidget {
    Q_OBJECT
  public:
    StepDots(int count, QWidget* parent = nullptr);

    void setCurrent(int current);
    int current() const { return current_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int count_;
    int current_ = 0;
};

} // namespace vesk
