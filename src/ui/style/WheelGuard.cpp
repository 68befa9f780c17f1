#include "ui/style/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace vesk {

namespace {

// Qt gives the focus to a widget whose policy has the wheel bit before the wheel reaches it (pop-up
// lists and spin boxes have it by default), so a guard that only looked at the focus would always
// find it there. Without the bit, a click or Tab still gives the focus.
void keepWheelFromGivingFocus(QWidget* widget) {
    if (WheelGuard::changesAValue(widget) && (widget->focusPolicy() & ~Qt::StrongFocus))
        widget->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

WheelGuard::WheelGuard(QWidget* page) : QObject(page) {
    watch(page);
}

void WheelGuard::install(QWidget* page) {
    new WheelGuard(page);
}

bool WheelGuard::changesAValue(const QObject* widget) {
    if (qobject_cast<const QScrollBar*>(widget))
        return false;
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

void WheelGuard::watch(QObject* object) {
    // Only widgets take the wheel, and only widgets hold widgets.
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    keepWheelFromGivingFocus(static_cast<QWidget*>(object));
    for (QObject* child : object->children())
        watch(child);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A widget announces itself to its parent before its own constructor has run: its kind
        // is only known once it is polished, which comes before it is first shown.
        watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::Polish:
        if (watched->isWidgetType())
            keepWheelFromGivingFocus(static_cast<QWidget*>(watched));
        break;
    case QEvent::Wheel:
        if (changesAValue(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
            // Ignored, the wheel travels on to the parents, up to the page's viewport.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vesk
