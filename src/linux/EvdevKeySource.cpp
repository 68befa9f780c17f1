#include "linux/EvdevKeySource.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

namespace vesk {

namespace {

// X keycodes are evdev codes plus 8, the numbering every key source reports.
constexpr int kXKeycodeOffset = 8;

// A keyboard types letters or carries one of the keys a hotkey can be; mice, power buttons
// and the like are left alone.
bool isKeyboard(libevdev* evdev) {
    if (!libevdev_has_event_type(evdev, EV_KEY))
        return false;
    for (unsigned code : {KEY_A, KEY_RIGHTALT, KEY_LEFTALT, KEY_RIGHTCTRL, KEY_RIGHTSHIFT,
                          KEY_LEFTMETA, KEY_RIGHTMETA, KEY_FN}) {
        if (libevdev_has_event_code(evdev, EV_KEY, code))
            return true;
    }
    return false;
}

// A node appears before udev gives the user access to it: look again a little later.
constexpr Duration kRescanDelays[] = {Duration(500), Duration(2000)};

} // namespace

EvdevKeySource::Device::~Device() {
    if (notifier) {
        // The device may be closed from inside its own notifier's signal.
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
    if (evdev)
        libevdev_free(evdev);
    if (fd >= 0)
        ::close(fd);
}

EvdevKeySource::EvdevKeySource(Scheduler& scheduler, QString folder, QObject* parent)
    : KeyEventSource(parent), scheduler_(scheduler), folder_(std::move(folder)) {
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
                     [this] { scanSoon(); });
}

EvdevKeySource::~EvdevKeySource() {
    for (Scheduler::TaskId id : rescans_)
        scheduler_.cancel(id);
}

bool EvdevKeySource::start() {
    if (running_)
        return true;
    rejected_.clear();
    scan();
    if (devices_.empty()) {
        problem_ = QDir(folder_).exists()
                       ? QStringLiteral("no keyboard under %1 is readable (reading them needs the "
                                        "`input` group, which can read every keystroke)")
                             .arg(folder_)
                       : QStringLiteral("%1 does not exist").arg(folder_);
        return false;
    }
    watcher_.addPath(folder_);
    running_ = true;
    problem_.clear();
    return true;
}

void EvdevKeySource::stop() {
    running_ = false;
    watcher_.removePaths(watcher_.directories());
    for (Scheduler::TaskId id : rescans_)
        scheduler_.cancel(id);
    rescans_.clear();
    while (!devices_.empty())
        closeDevice(devices_.begin()->first);
}

QStringList EvdevKeySource::devices() const {
    QStringList paths;
    for (const auto& [path, device] : devices_)
        paths << path;
    return paths;
}

void EvdevKeySource::scan() {
    const QStringList nodes =
        QDir(folder_).entryList({QStringLiteral("event*")}, QDir::System | QDir::Files);
    // Node names are reused: forget rejections of nodes that went away.
    for (auto it = rejected_.begin(); it != rejected_.end();) {
        if (nodes.contains(it->section(QLatin1Char('/'), -1)))
            ++it;
        else
            it = rejected_.erase(it);
    }
    for (const QString& node : nodes) {
        const QString path = folder_ + QLatin1Char('/') + node;
        if (!devices_.count(path) && !rejected_.contains(path))
            openDevice(path);
    }
}

void EvdevKeySource::scanSoon() {
    if (!running_)
        return;
    scan();
    for (Duration delay : kRescanDelays) {
        const Scheduler::TaskId id = scheduler_.schedule(
            delay,
            [this] {
                if (running_)
                    scan();
            },
            this);
        rescans_ << id;
    }
    // Forget finished ids now and then; cancelling one that already ran is harmless.
    if (rescans_.size() > 16)
        rescans_.remove(0, rescans_.size() - 16);
}

bool EvdevKeySource::openDevice(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false; // not readable (yet): a later scan tries again
    auto device = std::make_unique<Device>();
    device->path = path;
    device->fd = fd;
    if (libevdev_new_from_fd(fd, &device->evdev) < 0) {
        device->evdev = nullptr;
        return false;
    }
    if (!isKeyboard(device->evdev)) {
        rejected_.insert(path);
        return false;
    }
    device->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(device->notifier.get(), &QSocketNotifier::activated, this,
                     [this, path] { readDevice(path); });
    devices_.emplace(path, std::move(device));
    return true;
}

void EvdevKeySource::readDevice(const QString& path) {
    const auto found = devices_.find(path);
    if (found == devices_.end())
        return;
    Device& device = *found->second;
    input_event event{};
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        const int status = libevdev_next_event(device.evdev, flags, &event);
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            // Events were dropped: libevdev replays the key changes we missed.
            flags = LIBEVDEV_READ_FLAG_SYNC;
        } else if (status == LIBEVDEV_READ_STATUS_SUCCESS) {
        } else if (status == -EAGAIN && flags == LIBEVDEV_READ_FLAG_SYNC) {
            flags = LIBEVDEV_READ_FLAG_NORMAL;
            continue;
        } else if (status == -EAGAIN) {
            return;
        } else {
            // Unplugged (-ENODEV) or unreadable: drop it. If the node comes back, the folder
            // watch opens it again.
            closeDevice(path);
            return;
        }
        if (event.type == EV_KEY)
            forward(device, event.code, event.value);
    }
}

void EvdevKeySource::forward(Device& device, int code, int value) {
    if (value == 2)
        return; // auto-repeat
    const int keycode = code + kXKeycodeOffset;
    if (value)
        device.down.insert(keycode);
    else
        device.down.remove(keycode);
    report(keycode, value != 0);
}

void EvdevKeySource::closeDevice(const QString& path) {
    const auto found = devices_.find(path);
    if (found == devices_.end())
        return;
    std::unique_ptr<Device> device = std::move(found->second);
    devices_.erase(found);
    // A key held on a keyboard that went away will never be released.
    for (int keycode : device->down)
        report(keycode, false);
}

} // namespace vesk
