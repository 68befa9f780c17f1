#pragma once

#include "platform/KeyEventSource.h"
#include "platform/Scheduler.h"

#include <QFileSystemWatcher>
#include <QSet>
#include <QSocketNotifier>
#include <map>
#include <memory>

struct libevdev;

namespace vesk {

// Keys read straight from the kernel's input devices (/dev/input/event*) through libevdev, for
// Wayland sessions and the console where no X server shows the whole keyboard. Every keyboard
// the user can read is watched, including ones plugged in later. Devices are only read, never
// grabbed, so every key still reaches the desktop. Reading them needs root or the `input`
// group, which can read every keystroke of the machine.
class EvdevKeySource final : public KeyEventSource {
  public:
    explicit EvdevKeySource(Scheduler& scheduler, QString folder = QStringLiteral("/dev/input"),
                            QObject* parent = nullptr);
    ~EvdevKeySource() override;

    // True when at least one keyboard could be opened.
    bool start() override;
    void stop() override;
    bool isRunning() const override { return running_; }
    QString name() const override { return QStringLiteral("evdev"); }
    QString problem() const override { return problem_; }

    // Paths of the keyboards being read.
    QStringList devices() const;

  private:
    struct Device {
        QString path;
        int fd = -1;
        libevdev* evdev = nullptr;
        std::unique_ptr<QSocketNotifier> notifier;
        QSet<int> down; // keycodes this device holds down
        ~Device();
    };

    void scan();
    void scanSoon();
    bool openDevice(const QString& path);
    void readDevice(const QString& path);
    void forward(Device& device, int code, int value);
    void closeDevice(const QString& path);

    Scheduler& scheduler_;
    QString folder_;
    QFileSystemWatcher watcher_;
    std::map<QString, std::unique_ptr<Device>> devices_;
    QSet<QString> rejected_; // nodes that are readable but not keyboards
    bool running_ = false;
    QString problem_;
    QList<Scheduler::TaskId> rescans_;
};

} // namespace vesk
