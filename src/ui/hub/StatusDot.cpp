/*
 * Paints a small round dot whose colour is worked out from the phase and the blocked flag at each
 * painting.
 */
#include "ui/hub/StatusDot.h"

#include "ui/brand/Brand.h"

#include <QPainter>

namespace vesk {

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(9, 9);
}

void StatusDot::set(Phase phase, bool blocked) {
    // Several state signals lead here, so an unchanged pair skips the repaint.
    if (phase_ == phase && blocked_ == blocked)
        return;
    phase_ = phase;
    blocked_ = blocked;
    update();
}

QColor StatusDot::colourFor(Phase phase, bool blocked) {
    // Blocked outranks the phase: recording while blocked shows the danger colour, not accentB.
    if (blocked)
        return Brand::danger();
    switch (phase) {
    case Phase::arming:
    case Phase::recording:
        return Brand::accentB();
    case Phase::error:
        return Brand::danger();
    // Named rather than left to a default, so a compiler can warn when a new phase has no colour.
    case Phase::idle:
    case Phase::processing:
    case Phase::inserting:
        break;
    }
    return Brand::accentA();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour());
    painter.drawEllipse(QRectF(rect()));
}

} // namespace vesk
