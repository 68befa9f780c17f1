#pragma once

#include <QAccessible>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace vesk::accessibility {

// The controls under `root` that Tab can reach, as shown now, in the order Tab reaches them.
inline QList<QWidget*> tabOrder(QWidget* root) {
    auto reachable = [root](QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
               (widget == root || (widget->isVisibleTo(root) && root->isAncestorOf(widget)));
    };
    QList<QWidget*> order;
    if (reachable(root))
        order << root;
    for (QWidget* widget = root->nextInFocusChain(); widget != root;
         widget = widget->nextInFocusChain()) {
        if (reachable(widget) && !order.contains(widget))
            order << widget;
    }
    return order;
}

// What an assistive technology calls a control.
inline QString nameOf(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The reachable controls under `root` without a name, each described by its class.
inline QStringList unnamedControls(QWidget* root) {
    QStringList unnamed;
    for (QWidget* control : tabOrder(root))
        if (nameOf(control).trimmed().isEmpty())
            unnamed << QString::fromLatin1(control->metaObject()->className()) + " " +
                           control->objectName();
    return unnamed;
}

// Pairs of controls Tab visits out of reading order (down the page, and left to right within a
// row), as "first -> second".
inline QStringList outOfReadingOrder(QWidget* root) {
    QStringList wrong;
    const QList<QWidget*> order = tabOrder(root);
    auto box = [root](QWidget* w) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); };
    for (qsizetype i = 1; i < order.size(); ++i) {
        const QRect a = box(order[i - 1]);
        const QRect b = box(order[i]);
        const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
        const bool after = sameRow ? b.left() >= a.left() : b.top() >= a.bottom() - 2;
        if (!after)
            wrong << nameOf(order[i - 1]) + " -> " + nameOf(order[i]);
    }
    return wrong;
}

} // namespace vesk::accessibility
