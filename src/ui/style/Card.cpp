/*
 * Paints its own rounded surface; an invalid tint is what keeps the card neutral, and a new tint
 * only schedules a repaint.
 */
#include "ui/style/Card.h"

#include "ui/style/Style.h"

#include <QPainter>

namespace vesk {

Card::Card(qreal fillOpacity, qreal radius, QWidget* parent)
    : QFrame(parent), fillOpacity_(fillOpacity), radius_(radius) {
}

void Card::setTint(const QColor& tint) {
    if (tint_ == tint)
        return;
    tint_ = tint;
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border inside the widget: at a width of 100 it
    // runs at 0.5 and 99.5.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (tint_.isValid()) {
        painter.setPen(QPen(Style::withOpacity(tint_, 0.35), 1.0));
        painter.setBrush(Style::withOpacity(tint_, 0.10));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Style::primary(palette(), fillOpacity_));
    }
    painter.drawRoundedRect(area, radius_, radius_);
}

} // namespace vesk
