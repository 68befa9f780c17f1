#pragma once

#include "ui/hub/HubSection.h"

#include <QWidget>
#include <map>

class QStackedWidget;

namespace vesk {

class AppState;
class HubSelection;
class HubSidebar;

// The Hub window's content: the sidebar, a divider, and the pane of the selected section on the
// pane background (dark or paper).
class HubView : public QWidget {
    Q_OBJECT
  public:
    HubView(AppState& state, HubSelection& selection, const std::map<HubSection, QWidget*>& panes,
            QWidget* parent = nullptr);

    HubSidebar* sidebar() const { return sidebar_; }
    QWidget* currentPane() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showSection(HubSection section);

    HubSidebar* sidebar_;
    QStackedWidget* stack_;
    std::map<HubSection, QWidget*> panes_;
};

} // namespace vesk
