#pragma once

#include <QObject>
#include <memory>

namespace vesk {

class AppContext;
class HotKeyCenter;
class KeyEventSource;

// Starts the running app from the application context: chooses the key source and arms the
// hotkeys the settings name, following changes to them.
class AppDelegate : public QObject {
    Q_OBJECT
  public:
    explicit AppDelegate(AppContext& context, QObject* parent = nullptr);
    ~AppDelegate() override;
    void start();

  private:
    void armHotKeys();

    AppContext& context_;
    std::unique_ptr<KeyEventSource> keys_;
    std::unique_ptr<HotKeyCenter> hotKeys_;
    bool waitingToArm_ = false;
};

} // namespace vesk
