#include "linux/XInputKeySource.h"

#include <QSet>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vesk {

namespace {

// Xlib ends the process when a connection breaks: first its IO error handler (process-wide)
// exits, then the display's exit handler does. For our own connections both only note the loss
// so that the source can reopen; every other connection keeps Xlib's behaviour.
QSet<Display*>& ownDisplays() {
    static QSet<Display*> displays;
    return displays;
}

XIOErrorHandler g_previousIOErrorHandler = nullptr;

int onIOError(Display* display) {
    if (ownDisplays().contains(display))
        return 0;
    return g_previousIOErrorHandler ? g_previousIOErrorHandler(display) : 0;
}

void installIOErrorHandler() {
    static const bool installed = [] {
        g_previousIOErrorHandler = XSetIOErrorHandler(onIOError);
        return true;
    }();
    (void)installed;
}

void noteLostConnection(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

} // namespace

XInputKeySource::XInputKeySource(Scheduler& scheduler, QByteArray displayName, QObject* parent)
    : KeyEventSource(parent), scheduler_(scheduler), displayName_(std::move(displayName)) {
}

XInputKeySource::~XInputKeySource() {
    scheduler_.cancel(reopenTask_);
    close();
}

bool XInputKeySource::start() {
    if (wanted_)
        return true;
    if (!open())
        return false;
    wanted_ = true;
    return true;
}

void XInputKeySource::stop() {
    wanted_ = false;
    scheduler_.cancel(reopenTask_);
    reopenTask_ = Scheduler::kNoTask;
    close();
    releaseAll();
}

bool XInputKeySource::open() {
    const char* name = displayName_.isEmpty() ? nullptr : displayName_.constData();
    Display* display = XOpenDisplay(name);
    if (!display) {
        problem_ = QStringLiteral("cannot open the X display %1")
                       .arg(QString::fromLocal8Bit(XDisplayName(name)));
        return false;
    }
    int event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &xinputOpcode_, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 1)) {
        // Before XInput 2.1 raw events went only to a client that grabbed the device.
        problem_ = QStringLiteral("the X display %1 has no XInput 2.1")
                       .arg(QString::fromLocal8Bit(DisplayString(display)));
        XCloseDisplay(display);
        return false;
    }

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    lost_ = false;
    installIOErrorHandler();
    ownDisplays().insert(display);
    XSetIOErrorExitHandler(display, noteLostConnection, &lost_);
    // A round trip, not just a flush: once start() returns the server has applied the
    // selection, so a key pressed right after arming (by the user or by XTest) is seen.
    XSync(display, False);

    display_ = display;
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    problem_.clear();
    // Events may already sit in Xlib's queue, where the socket notifier cannot see them.
    readEvents();
    return display_ != nullptr;
}

void XInputKeySource::close() {
    notifier_.reset();
    if (display_) {
        XCloseDisplay(display_);
        ownDisplays().remove(display_);
    }
    display_ = nullptr;
}

void XInputKeySource::readEvents() {
    while (display_ && !lost_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xinputOpcode_ ||
            !XGetEventData(display_, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            if (!(raw->flags & XIKeyRepeat))
                report(raw->detail, cookie->evtype == XI_RawKeyPress);
        }
        XFreeEventData(display_, cookie);
    }
    if (lost_)
        connectionLost();
}

void XInputKeySource::connectionLost() {
    problem_ = QStringLiteral("lost the connection to the X display; reopening it");
    close();
    releaseAll();
    scheduleReopen();
}

void XInputKeySource::scheduleReopen() {
    if (!wanted_ || reopenTask_ != Scheduler::kNoTask)
        return;
    reopenTask_ = scheduler_.schedule(
        reopenInterval,
        [this] {
            reopenTask_ = Scheduler::kNoTask;
            if (wanted_ && !display_ && !open())
                scheduleReopen();
        },
        this);
}

} // namespace vesk
