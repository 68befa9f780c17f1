/*
 * Strips a field of its own frame and paints a rounded one around it, following the field's events
 * to know when to repaint.
 */
#include "ui/style/FramedField.h"

#include "ui/style/Style.h"

#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

FramedField::FramedField(QWidget* field, QWidget* parent) : QWidget(parent), field_(field) {
    // QLineEdit is not a QFrame and has its own switch for the frame; QFrame-based editors take
    // the second branch.
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setFrame(false);
        line->setTextMargins(4, 0, 4, 0);
    } else if (auto* frame = qobject_cast<QFrame*>(field)) {
        frame->setFrameShape(QFrame::NoFrame);
    }
    setFocusProxy(field);
    auto* inside = new QVBoxLayout(this);
    // Inside the one-pixel frame, clear of its rounded corners.
    inside->setContentsMargins(3, 2, 2, 2);
    inside->addWidget(field);
    field->installEventFilter(this);
}

bool FramedField::eventFilter(QObject* watched, QEvent* event) {
    // The field's own repaint leaves its parent's border alone, so a change of focus or enabled
    // state must repaint the frame here.
    if (watched == field_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
         event->type() == QEvent::EnabledChange))
        update();
    return QWidget::eventFilter(watched, event);
}

void FramedField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor stroke =
        field_->hasFocus() ? palette().color(QPalette::Highlight) : Style::primary(palette(), 0.15);
    painter.setPen(QPen(stroke, 1.0));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(frame, 6, 6);
}

} // namespace vesk
