/*
 * Finds the focused application by asking the server for the input focus and climbing the window
 * tree until a window has a class hint. That window supplies the class and the process; without
 * one, the last window below the root stands in, with process 0 and an empty class.
 */
#include "linux/XFocusedWindow.h"

#include "linux/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace vesk::XFocusedWindow {

namespace {

qint64 processOf(Display* display, Window window) {
    // True asks for an existing atom only: if no client ever created it, no window can carry a
    // process id.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    // Accepts exactly one 32-bit cardinal, which Xlib delivers in an `unsigned long`; anything
    // else leaves 0, for unknown.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = qint64(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

} // namespace

std::optional<FocusedWindow> read(Display* display) {
    if (!display)
        return std::nullopt;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // PointerRoot is a focus mode, not a window that could be queried.
    if (focus == None || focus == PointerRoot)
        return std::nullopt;

    // Other clients can destroy their windows during the walk, and each request below may then
    // raise an error.
    XErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    std::optional<FocusedWindow> found;
    Window window = focus;
    Window topLevel = focus;
    while (window != None && window != root) {
        XClassHint hint{};
        if (XGetClassHint(display, window, &hint)) {
            found = FocusedWindow{window, processOf(display, window),
                                  QString::fromLocal8Bit(hint.res_class)};
            XFree(hint.res_name);
            XFree(hint.res_class);
            break;
        }
        Window rootReturn = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        // With focus 30 inside 20 inside 10 inside the root, and no class hints, this ends at 10.
        topLevel = window;
        window = parent;
    }
    // Any error voids the result, even when a class was found.
    if (trap.failed())
        return std::nullopt;
    if (!found)
        found = FocusedWindow{topLevel, 0, QString()};
    return found;
}

} // namespace vesk::XFocusedWindow
