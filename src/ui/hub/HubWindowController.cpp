/*
 * Opens the Hub on a section and holds the permission watch while the window is showing. show()
 * settles the section first, then builds the window if there is none, takes the hold, refreshes
 * the state and raises the window. Later hiding and showing reach the watch through the window's
 * signals.
 */
#include "ui/hub/HubWindowController.h"

#include "state/AppState.h"
#include "state/PermissionWatch.h"
#include "state/Prefs.h"
#include "ui/hub/HubView.h"
#include "ui/hub/HubWindow.h"
#include "ui/hub/PlaceholderPane.h"

#include <QScreen>

namespace vesk {

HubWindowController::HubWindowController(AppState& state, Prefs& prefs, PermissionWatch& watch,
                                         PaneFactory makePane, QObject* parent)
    : QObject(parent), state_(state), prefs_(prefs), watch_(watch), makePane_(std::move(makePane)),
      selection_(prefs) {
}

HubWindowController::~HubWindowController() {
    // Disconnected first so that no signal of the window reaches this object during teardown; the
    // release below then covers a window still open.
    if (window_)
        window_->disconnect(this);
    watch_.release(this);
}

void HubWindowController::show(std::optional<HubSection> section) {
    // Comes before build(), because the new view reads the section from selection_ in its
    // constructor.
    selection_.setSection(HubSelection::resolve(section, prefs_.hubSection()));
    const bool firstShowing = !window_;
    if (firstShowing)
        build();
    // A window already on screen sends no new shown signal, so the hold is taken here too.
    watch_.hold(this);
    state_.refreshPermissions();
    state_.rescanLanguages();
    if (firstShowing) {
        // Centred on the first showing only; afterwards the window keeps where the user put it.
        if (const QScreen* screen = window_->screen()) {
            // A window of 920 by 620 on a free area of 1920 by 1040 at the origin lands at 500,
            // 210.
            QRect frame(QPoint(0, 0), window_->size());
            frame.moveCenter(screen->availableGeometry().center());
            window_->move(frame.topLeft());
        }
    }
    // A minimised window comes back in the state it had before (maximised stays maximised).
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void HubWindowController::build() {
    std::map<HubSection, QWidget*> panes;
    for (const HubSection section : HubSections::all) {
        QWidget* pane = makePane_ ? makePane_(section) : nullptr;
        panes[section] = pane ? pane : new PlaceholderPane(HubSections::title(section));
    }
    view_ = new HubView(state_, selection_, panes);
    // The window's layout takes over the view, and the view's stack the panes, so window_ owns
    // them all and view_ only points.
    window_ = std::make_unique<HubWindow>(view_);
    connect(window_.get(), &HubWindow::shown, this, [this] { watch_.hold(this); });
    connect(window_.get(), &HubWindow::hidden, this, [this] { watch_.release(this); });
}

} // namespace vesk
