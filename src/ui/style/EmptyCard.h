#pragma once

#include "ui/style/Card.h"

class QLabel;

namespace vesk {

// What a list shows when it has nothing to show: one line of secondary text on a neutral card.
class EmptyCard : public Card {
    Q_OBJECT
  public:
    explicit EmptyCard(const QString& text = QString(), QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

  private:
    QLabel* label_;
};

} // namespace vesk
