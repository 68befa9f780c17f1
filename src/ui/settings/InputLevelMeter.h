#pragma once

#include <QProgressBar>

namespace vesk {

// A thin bar showing how loud the microphone hears the room, 0 to 1. It is a progress bar
// underneath, so screen readers get its value (0 to 100) as they do any progress bar's.
class InputLevelMeter final : public QProgressBar {
    Q_OBJECT
  public:
    explicit InputLevelMeter(QWidget* parent = nullptr);

    void setLevel(float level);
    float level() const { return level_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    float level_ = 0;
};

} // namespace vesk
