/*
 * Prepares floating windows by platform: on X11 it writes window properties over a short-lived
 * connection of its own, on Wayland it asks sway, then KWin, to protect the keyboard focus. The
 * Wayland attempt runs once per object, from whichever of showOnEveryWorkspace() and
 * showingTakesFocus() comes first, and its outcome is kept in two flags. Other platforms get
 * neither treatment.
 */
#include "linux/X11FloatingWindows.h"

#include "linux/KWinFloatingBar.h"
#include "linux/SwayWindowRules.h"

#include "base/AppFiles.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>

#include "linux/XConnection.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <vector>

namespace vesk {

Q_LOGGING_CATEGORY(lcFloating, "vesk.desktop")

namespace {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

// Both helpers return an empty string on success and a reason otherwise. KWin is tried only after
// sway reports a problem, and the two reasons are logged together when both fail. The first flag
// is set before either attempt, so a failure is not retried.
void X11FloatingWindows::giveWaylandRules() {
    waylandRulesGiven_ = true;
    const QString problem = SwayWindowRules::applyToRunningSway();
    if (problem.isEmpty()) {
        qCInfo(lcFloating) << "Floating bar on Wayland: sway keeps it from taking the keyboard "
                              "focus (window rules given over its IPC socket).";
        waylandKeepsFocus_ = true;
        return;
    }
    const QString kwinProblem = KWinFloatingBar::applyToRunningKWin(
        QDBusConnection::sessionBus(), AppFiles::supportDirectory() + "/kwin-floating-bar.js");
    if (kwinProblem.isEmpty()) {
        qCInfo(lcFloating) << "Floating bar on Wayland: KWin gives the keyboard focus back to the "
                              "window that had it (a KWin script loaded over D-Bus).";
        waylandKeepsFocus_ = true;
        return;
    }
    qCInfo(lcFloating).noquote()
        << "Floating bar on Wayland: this desktop may give it the keyboard focus when it "
           "shows; Qt cannot prevent that here (" +
               problem + "; " + kwinProblem +
               "); once shown it stays up, so that it takes the "
               "focus only that once.";
}

bool X11FloatingWindows::showingTakesFocus() {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return false;
    // Settles the outcome now if no window has been shown yet, since the flag below would still
    // hold its initial false.
    if (!waylandRulesGiven_)
        giveWaylandRules();
    return !waylandKeepsFocus_;
}

void X11FloatingWindows::showOnEveryWorkspace(quintptr windowId) {
    if (QGuiApplication::platformName() == QLatin1String("wayland") && !waylandRulesGiven_)
        giveWaylandRules();
    if (!onX11() || windowId == 0)
        return;
    XConnection display = openXConnection();
    if (!display)
        return;
    // The window may vanish between these requests. Declared after the connection, the trap is
    // destroyed before it, so its final XSync still has an open display.
    XErrorTrap trap(display.get());
    const Window window = static_cast<Window>(windowId);
    // Every desktop, as EWMH spells it.
    const unsigned long allDesktops = 0xFFFFFFFFUL;
    // Format 32 means Xlib reads an array of long, even where long has 64 bits; that is why the
    // value is an unsigned long and not a uint32_t.
    XChangeProperty(display.get(), window, XInternAtom(display.get(), "_NET_WM_DESKTOP", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&allDesktops), 1);

    const Atom stateAtom = XInternAtom(display.get(), "_NET_WM_STATE", False);
    std::vector<Atom> states;
    // Keep what is set already (Qt's own states of an earlier show).
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display.get(), window, stateAtom, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &remaining, &data) == Success &&
        data) {
        // A missing property reports format 0 and leaves the list empty. Format 32 data comes back
        // as longs, the size of an Atom, so the cast fits.
        if (format == 32) {
            const Atom* existing = reinterpret_cast<const Atom*>(data);
            states.assign(existing, existing + count);
        }
        XFree(data);
    }
    for (const char* name :
         {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const Atom atom = XInternAtom(display.get(), name, False);
        // Skips atoms already present, so a repeated call for the same window adds no duplicates
        // to the list that replaces the property.
        if (std::find(states.begin(), states.end(), atom) == states.end())
            states.push_back(atom);
    }
    XChangeProperty(display.get(), window, stateAtom, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
    XFlush(display.get());
}

// Answers true when the platform is not X11 or no connection opens; only a reachable X server can
// lead to false.
bool X11FloatingWindows::compositing() const {
    if (!onX11())
        return true;
    XConnection display = openXConnection();
    if (!display)
        return true;
    // The selection name carries the screen number: screen 0 gives _NET_WM_CM_S0.
    const QString selection = QStringLiteral("_NET_WM_CM_S%1").arg(DefaultScreen(display.get()));
    const Atom atom = XInternAtom(display.get(), selection.toLatin1().constData(), False);
    return XGetSelectionOwner(display.get(), atom) != 0;
}

} // namespace vesk
