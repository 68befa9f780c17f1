#pragma once

#include "ui/hub/HubSection.h"
#include "ui/hub/HubSelection.h"

#include <QObject>
#include <functional>
#include <memory>

namespace vesk {

class AppState;
class HubView;
class HubWindow;
class PermissionWatch;
class Prefs;

// Owns the Hub window and brings it forward on a section. The window is built on the first
// showing and kept for the life of the process; while it is on screen the permissions are
// re-read every 1.5 seconds. Main thread.
class HubWindowController : public QObject, public HubOpener {
    Q_OBJECT
  public:
    // Builds the pane of a section, once, when the window is built; a section without a pane
    // (no factory, or a null answer) shows a placeholder.
    using PaneFactory = std::function<QWidget*(HubSection)>;

    HubWindowController(AppState& state, Prefs& prefs, PermissionWatch& watch, PaneFactory makePane,
                        QObject* parent = nullptr);
    ~HubWindowController() override;

    // Resolves and stores the section, builds the window if needed, re-reads the permissions,
    // rescans the languages and raises the window (centred the first time).
    void show(std::optional<HubSection> section = std::nullopt) override;

    HubSelection& selection() { return selection_; }
    // Nothing before the first show.
    HubWindow* window() const { return window_.get(); }
    HubView* view() const { return view_; }

  private:
    void build();

    AppState& state_;
    Prefs& prefs_;
    PermissionWatch& watch_;
    PaneFactory makePane_;
    HubSelection selection_;
    std::unique_ptr<HubWindow> window_;
    HubView* view_ = nullptr;
};

} // namespace vesk
