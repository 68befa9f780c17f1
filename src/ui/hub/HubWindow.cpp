/*
 * Wraps the Hub's content in a window of its own and turns Qt's show and hide events into signals.
 */
#include "ui/hub/HubWindow.h"

#include "ui/brand/Brand.h"

#include <QVBoxLayout>

namespace vesk {

HubWindow::HubWindow(QWidget* content, QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Vesk"));
    setWindowIcon(Brand::applicationIcon());
    setMinimumSize(820, 560);
    resize(920, 620);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

// Qt can also send these events when the window system minimises or restores the window, so the
// signals may come without a call to show() or hide().
void HubWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit shown();
}

void HubWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit hidden();
}

} // namespace vesk
