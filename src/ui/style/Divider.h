#pragma once

#include <QWidget>

namespace vesk {

// A one-pixel horizontal line in the text colour at a low opacity, soft in both themes.
class Divider : public QWidget {
    Q_OBJECT
  public:
    explicit Divider(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vesk
