#pragma once

#include <QObject>
#include <memory>

namespace vesk {
class HotKeyCenter;
class KeyEventSource;
} // namespace vesk

// The composition root: creates the long-lived objects in start-up order and wires them.
class AppDelegate : public QObject {
    Q_OBJECT
  public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;
    void start();

  private:
    void armHotKeys();

    std::unique_ptr<vesk::KeyEventSource> keys_;
    std::unique_ptr<vesk::HotKeyCenter> hotKeys_;
    bool waitingToArm_ = false;
};
