#pragma once

#include <QColor>
#include <QFrame>

namespace vesk {

// The rounded surface the Hub's blocks sit on: a neutral card is the text colour at a low
// opacity; a banner is tinted with one colour (a 10 % fill and a 35 % border).
class Card : public QFrame {
    Q_OBJECT
  public:
    // A neutral card.
    Card(qreal fillOpacity, qreal radius, QWidget* parent = nullptr);

    // Turns the card into a banner of `tint`.
    void setTint(const QColor& tint);
    QColor tint() const { return tint_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    qreal fillOpacity_;
    qreal radius_;
    QColor tint_;
};

} // namespace vesk
