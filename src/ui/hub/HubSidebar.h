#pragma once

#include "ui/hub/HubSection.h"

#include <QWidget>
#include <map>

namespace vesk {

class AppState;
class HubSelection;
class SectionButton;
class StatusDot;

// The Hub's left column: the status dot and name, one row per section (clicking one shows and
// stores it), and the slogan at the bottom.
class HubSidebar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 200;

    HubSidebar(AppState& state, HubSelection& selection, QWidget* parent = nullptr);

    SectionButton* button(HubSection section) const { return buttons_.at(section); }
    StatusDot* dot() const { return dot_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showPhase();
    void showSection(HubSection section);

    AppState& state_;
    StatusDot* dot_;
    std::map<HubSection, SectionButton*> buttons_;
};

} // namespace vesk
