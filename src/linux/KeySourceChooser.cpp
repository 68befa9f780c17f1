#include "linux/KeySourceChooser.h"

#include "linux/EvdevKeySource.h"
#include "linux/XInputKeySource.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vesk::KeySourceChooser {

Decision decide(const Facts& facts) {
    if (facts.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
        facts.waylandDisplay) {
        return {Kind::evdev, QStringLiteral("Wayland session: X11 key events would only arrive "
                                            "while an X11 window has focus")};
    }
    if (facts.display.isEmpty())
        return {Kind::evdev, QStringLiteral("no X display (DISPLAY is not set)")};
    if (!facts.displayOpens) {
        return {Kind::evdev,
                QStringLiteral("the X display %1 cannot be opened").arg(facts.display)};
    }
    const bool enough = facts.xinputMajor > 2 || (facts.xinputMajor == 2 && facts.xinputMinor >= 1);
    if (!enough) {
        return {Kind::evdev,
                QStringLiteral("the X display %1 has no XInput 2.1").arg(facts.display)};
    }
    return {Kind::xinput, QStringLiteral("X display %1 with XInput %2.%3")
                              .arg(facts.display)
                              .arg(facts.xinputMajor)
                              .arg(facts.xinputMinor)};
}

Facts currentFacts() {
    Facts facts;
    facts.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    facts.waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    facts.display = qEnvironmentVariable("DISPLAY");
    facts.displayOpens = false;
    if (facts.display.isEmpty())
        return facts;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return facts;
    facts.displayOpens = true;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error) &&
        XIQueryVersion(display, &major, &minor) == Success) {
        facts.xinputMajor = major;
        facts.xinputMinor = minor;
    }
    XCloseDisplay(display);
    return facts;
}

Choice choose(Scheduler& scheduler) {
    const Decision decision = decide(currentFacts());
    std::unique_ptr<KeyEventSource> source;
    if (decision.kind == Kind::xinput)
        source = std::make_unique<XInputKeySource>(scheduler);
    else
        source = std::make_unique<EvdevKeySource>(scheduler);
    return {std::move(source), decision.kind, decision.reason};
}

} // namespace vesk::KeySourceChooser
