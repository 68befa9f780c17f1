#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

namespace vesk {

// Follows the StatusNotifierWatcher, the panel's side of a tray reached over D-Bus. The panel can
// end or restart while Vesk runs (a crash, a desktop update); Qt hands the item to the new
// watcher by itself, but meanwhile nothing shows the item or its menu. Main thread.
class TrayHostWatch final : public QObject {
    Q_OBJECT
  public:
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    explicit TrayHostWatch(QDBusConnection bus, QObject* parent = nullptr);

    // Whether a watcher owns its name on the bus now.
    bool present() const { return present_; }

  signals:
    void presenceChanged(bool present);

  private:
    void setPresent(bool present);

    QDBusServiceWatcher watcher_;
    bool present_ = false;
};

} // namespace vesk
