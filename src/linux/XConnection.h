#pragma once

// Xlib defines macros (None, Bool, Status, KeyPress, FocusIn) that clash with Qt's names:
// include this after every Qt header.
#include <X11/Xlib.h>

#include <memory>

namespace vesk {

struct XDisplayCloser {
    void operator()(Display* display) const {
        if (display)
            XCloseDisplay(display);
    }
};

// A private connection to the X server of $DISPLAY, closed when it goes out of scope; null when
// there is no X server to talk to.
using XConnection = std::unique_ptr<Display, XDisplayCloser>;

inline XConnection openXConnection() {
    return XConnection(XOpenDisplay(nullptr));
}

// While alive, X protocol errors (such as a window closed under our feet) are noted instead of
// ending the process, which is what Xlib does by default. Main thread only: Xlib's error
// handler is process-wide.
class XErrorTrap {
  public:
    explicit XErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        errors_ = 0;
        previous_ = XSetErrorHandler(&XErrorTrap::onError);
    }
    ~XErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether any request sent so far failed.
    bool failed() {
        XSync(display_, False);
        return errors_ > 0;
    }

  private:
    static int onError(Display*, XErrorEvent*) {
        ++errors_;
        return 0;
    }

    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
    static inline int errors_ = 0;
};

} // namespace vesk
