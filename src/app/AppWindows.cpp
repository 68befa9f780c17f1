/*
 * Joins the tray item, the floating bar and the watch on the tray's host. The constructor makes
 * the first two; installStatusItem() makes the watch and decides from the tray's presence whether
 * the bar must stay up. That decision goes through keepBarShown(), so the bar and the menu are
 * told the same. What the menu asks for is passed on to the Hub or to the stored callbacks.
 */
#include "app/AppWindows.h"

#include "app/AppLog.h"
#include "ui/bar/FloatingBarController.h"
#include "ui/hub/HubSection.h"
#include "ui/tray/StatusItemController.h"
#include "ui/tray/TrayHostWatch.h"

#include <QSystemTrayIcon>

namespace vesk {

AppWindows::AppWindows(Collaborators c)
    : hub_(c.hub), pasteLastTranscript_(std::move(c.pasteLastTranscript)),
      quit_(std::move(c.quit)) {
    // The status item comes first because the bar borrows its menu below. Members are destroyed in
    // reverse, so the bar goes before the item that owns the menu.
    statusItem_ = std::make_unique<StatusItemController>(c.state, c.prefs, c.hub, c.updates, *this);
    bar_ = std::make_unique<FloatingBarController>(c.state, c.prefs, c.desktop, c.floating);
    bar_->setMenu(&statusItem_->menu());
}

AppWindows::~AppWindows() = default;

void AppWindows::installStatusItem() {
    // Asked before the item is there: a panel may be busy reading the new item's menu.
    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    trayHost_ = std::make_unique<TrayHostWatch>(QDBusConnection::sessionBus());
    statusItem_->install();
    if (trayAvailable && trayHost_->present()) {
        QObject::connect(trayHost_.get(), &TrayHostWatch::presenceChanged, [this](bool present) {
            if (present)
                qCInfo(lcApp) << "The tray is back: the floating bar shows as before.";
            else
                qCInfo(lcApp) << "The tray went away: the floating bar stays shown until it is "
                                 "back; right-click it for Vesk's menu.";
            keepBarShown(!present);
        });
    }
    if (trayAvailable)
        return;
    qCInfo(lcApp) << "No system tray on this desktop: the floating bar stays shown; right-click "
                     "it for Vesk's menu (see the README for a tray on GNOME).";
    keepBarShown(true);
}

void AppWindows::keepBarShown(bool keep) {
    bar_->setKeepShown(keep);
    // The menu's "Show bar" says what the bar does.
    statusItem_->setBarKeptShown(keep);
}

void AppWindows::onBarVisibilityChange(bool visible) {
    bar_->dictationWantsBar(visible);
}

void AppWindows::showHubOnHome() {
    hub_.show(HubSection::home);
}

void AppWindows::pasteLastTranscript() {
    // Calling an empty std::function throws, so without a callback the request does nothing.
    if (pasteLastTranscript_)
        pasteLastTranscript_();
}

void AppWindows::quit() {
    if (quit_)
        quit_();
}

} // namespace vesk
