/*
 * Fills a fixed one-pixel height with the palette's text colour, read at each paint so a theme
 * change shows.
 */
#include "ui/style/Divider.h"

#include "ui/style/Style.h"

#include <QPainter>

namespace vesk {

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Style::primary(palette(), 0.14));
}

} // namespace vesk
