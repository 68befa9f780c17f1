#pragma once

#include "ui/hub/HubSection.h"

#include <QAbstractButton>

namespace vesk {

// One row of the Hub's sidebar: the section's symbol and title, on an accent-tinted rounded
// rectangle while it is the section shown.
class SectionButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit SectionButton(HubSection section, QWidget* parent = nullptr);

    HubSection section() const { return section_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void paintSymbol(QPainter& painter, const QRectF& box, const QColor& ink) const;

    HubSection section_;
};

} // namespace vesk
