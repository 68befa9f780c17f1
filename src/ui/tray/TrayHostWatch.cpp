#include "ui/tray/TrayHostWatch.h"

#include <QDBusConnectionInterface>

namespace vesk {

TrayHostWatch::TrayHostWatch(QDBusConnection bus, QObject* parent)
    : QObject(parent), watcher_(kWatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange) {
    // An owner that changes hands at once (a watcher replaced by another) shows up as a change
    // of owner with both names set: the item is registered with the new one by Qt.
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                setPresent(!newOwner.isEmpty());
            });
    if (QDBusConnectionInterface* daemon = bus.interface())
        present_ = daemon->isServiceRegistered(kWatcherService).value();
}

void TrayHostWatch::setPresent(bool present) {
    if (present == present_)
        return;
    present_ = present;
    emit presenceChanged(present);
}

} // namespace vesk
