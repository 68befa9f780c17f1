#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace vesk {

// Turns SIGTERM and SIGINT into a call of `onQuit` on the main thread, so that Vesk can stop
// its hotkeys and its recorder and delete its recordings before it exits. The signal handler
// itself only writes the signal's number into a socket pair (which is all a handler may safely
// do); the main loop reads it there. One instance at a time; the previous handlers come back
// when it is destroyed.
class QuitSignals : public QObject {
    Q_OBJECT
  public:
    explicit QuitSignals(std::function<void(int signal)> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

    // Whether the handlers are installed.
    bool isWatching() const { return notifier_ != nullptr; }

  private:
    void readSignal();

    std::function<void(int)> onQuit_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace vesk
