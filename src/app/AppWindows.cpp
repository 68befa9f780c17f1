#include "app/AppWindows.h"

#include "app/AppLog.h"
#include "ui/bar/FloatingBarController.h"
#include "ui/hub/HubSection.h"
#include "ui/tray/StatusItemController.h"

#include <QSystemTrayIcon>

namespace vesk {

AppWindows::AppWindows(Collaborators c)
    : hub_(c.hub), pasteLastTranscript_(std::move(c.pasteLastTranscript)),
      quit_(std::move(c.quit)) {
    statusItem_ = std::make_unique<StatusItemController>(c.state, c.prefs, c.hub, c.updates, *this);
    bar_ = std::make_unique<FloatingBarController>(c.state, c.prefs, c.desktop, c.floating);
    bar_->setMenu(&statusItem_->menu());
}

AppWindows::~AppWindows() = default;

void AppWindows::installStatusItem() {
    // Asked before the item is there: a panel may be busy reading the new item's menu.
    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    statusItem_->install();
    if (trayAvailable)
        return;
    qCInfo(lcApp) << "No system tray on this desktop: the floating bar stays shown; right-click "
                     "it for Vesk's menu (see the README for a tray on GNOME).";
    bar_->setKeepShown(true);
}

void AppWindows::onBarVisibilityChange(bool visible) {
    bar_->dictationWantsBar(visible);
}

void AppWindows::showHubOnHome() {
    hub_.show(HubSection::home);
}

void AppWindows::pasteLastTranscript() {
    if (pasteLastTranscript_)
        pasteLastTranscript_();
}

void AppWindows::quit() {
    if (quit_)
        quit_();
}

} // namespace vesk
