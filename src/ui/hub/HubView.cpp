/*
 * Lays out the sidebar, a one-pixel divider and a stack of panes, and shows the pane of the
 * current section. The stack follows the selection's own signal, so it changes whether the section
 * was chosen in the sidebar or elsewhere.
 */
#include "ui/hub/HubView.h"

#include "ui/hub/HubSelection.h"
#include "ui/hub/HubSidebar.h"
#include "ui/style/Style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>

namespace vesk {

HubView::HubView(AppState& state, HubSelection& selection,
                 const std::map<HubSection, QWidget*>& panes, QWidget* parent)
    : QWidget(parent), sidebar_(new HubSidebar(state, selection, this)),
      stack_(new QStackedWidget(this)), panes_(panes) {
    setMinimumSize(820, 560);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setObjectName(QStringLiteral("divider"));
    row->addWidget(divider);
    row->addWidget(stack_, 1);
    // Adding a pane puts it under the stack's ownership; the map keeps plain pointers for looking
    // it up.
    for (const auto& [section, pane] : panes_)
        stack_->addWidget(pane);
    connect(&selection, &HubSelection::sectionChanged, this, &HubView::showSection);
    showSection(selection.section());
}

QWidget* HubView::currentPane() const {
    return stack_->currentWidget();
}

void HubView::showSection(HubSection section) {
    const auto found = panes_.find(section);
    // A section without a pane leaves the current one showing.
    if (found != panes_.end())
        stack_->setCurrentWidget(found->second);
}

void HubView::paintEvent(QPaintEvent*) {
    // The panes are transparent: the background under them and the divider are drawn here.
    QPainter painter(this);
    painter.fillRect(rect(), Style::paneBackground(palette()));
    // right() is the last column inside the sidebar: at x 0 and width 200 it is 199, so the line
    // is drawn at 200, in the column the divider widget keeps free.
    const int x = sidebar_->geometry().right() + 1;
    painter.fillRect(QRect(x, 0, 1, height()), Style::primary(palette(), 0.12));
}

} // namespace vesk
