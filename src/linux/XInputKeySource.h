#pragma once

#include "platform/KeyEventSource.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <memory>

typedef struct _XDisplay Display;

namespace vesk {

// Keys of an X11 session through XInput2 raw key events selected on the root window. Raw
// events reach every listener whatever window has focus, even while another client grabs the
// keyboard, and need no grab of our own: this source only listens. It reports keycodes, which
// name physical keys on every layout.
//
// It keeps its own X connection. If that connection breaks (the X server restarts), keys still
// down are reported released and the connection is reopened every two seconds until it works.
class XInputKeySource final : public KeyEventSource {
  public:
    // `displayName` empty means $DISPLAY.
    explicit XInputKeySource(Scheduler& scheduler, QByteArray displayName = {},
                             QObject* parent = nullptr);
    ~XInputKeySource() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return wanted_; }
    QString name() const override { return QStringLiteral("XInput2"); }
    QString problem() const override { return problem_; }

    // Whether the X connection is open right now (false while waiting to reopen it).
    bool isConnected() const { return display_ != nullptr; }

    static constexpr Duration reopenInterval{2000};

  private:
    bool open();
    void close();
    void readEvents();
    void connectionLost();
    void scheduleReopen();

    Scheduler& scheduler_;
    QByteArray displayName_;
    Display* display_ = nullptr;
    int xinputOpcode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool wanted_ = false;
    bool lost_ = false;
    Scheduler::TaskId reopenTask_ = Scheduler::kNoTask;
    QString problem_;
};

} // namespace vesk
