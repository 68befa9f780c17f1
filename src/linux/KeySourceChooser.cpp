/*
 * Collects facts about the session, decides on a kind of key source from them, then builds that
 * source. decide() looks at nothing but the facts it is given, so it gives the same answer for the
 * same facts and can be tried with made-up ones. choose() runs the whole sequence and is the place
 * where the portal is asked, since currentFacts() leaves that fact at false.
 */
#include "linux/KeySourceChooser.h"

#include "linux/EvdevKeySource.h"
#include "linux/PortalKeySource.h"
#include "linux/XInputKeySource.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vesk::KeySourceChooser {

// Either sign is enough, so a session type of "tty" with WAYLAND_DISPLAY set still counts as
// Wayland.
bool isWayland(const Facts& facts) {
    return facts.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
           facts.waylandDisplay;
}

// The order of the tests matters: both Wayland cases return before any X fact is looked at, so an
// XWayland display is never chosen, and the XInput version is judged only for a display that
// opened.
Decision decide(const Facts& facts) {
    // Whether the portal reports releases is learnt from its first presses (Plasma 5.27's does:
    // Activated repeats while the key is held, Deactivated comes when it is let go).
    if (isWayland(facts) && facts.portalShortcuts) {
        return {Kind::portal, QStringLiteral("Wayland session: the desktop binds the keys "
                                             "through its GlobalShortcuts portal")};
    }
    if (isWayland(facts)) {
        return {Kind::evdev,
                QStringLiteral("Wayland session without a GlobalShortcuts portal: X11 key events "
                               "would only arrive while an X11 window has focus; reading "
                               "/dev/input needs the input group, else bind a key to "
                               "vesk --begin/--end (vesk --bind)")};
    }
    if (facts.display.isEmpty())
        return {Kind::evdev, QStringLiteral("no X display (DISPLAY is not set)")};
    if (!facts.displayOpens) {
        return {Kind::evdev,
                QStringLiteral("the X display %1 cannot be opened").arg(facts.display)};
    }
    // 2.0 is too old, 2.1 and 3.0 are enough, and the 0.0 of an absent extension fails.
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
    // This field and displayOpens have no default value in Facts, so both must be set before the
    // first early return.
    facts.displayOpens = false;
    if (facts.display.isEmpty())
        return facts;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return facts;
    facts.displayOpens = true;
    int opcode = 0, event = 0, error = 0;
    // XIQueryVersion reads the version this client asks for and overwrites it with the one the
    // server offers: a 2.0 server leaves 2 and 0 here. If either call fails, the facts keep 0.0.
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
    Facts facts = currentFacts();
    std::unique_ptr<PortalKeySource> portal;
    // Only a Wayland session asks the portal, as decide() ignores the answer elsewhere.
    if (isWayland(facts)) {
        portal = std::make_unique<PortalKeySource>(scheduler, PortalKeySource::connectSessionBus());
        facts.portalShortcuts = portal->probe();
    }
    const Decision decision = decide(facts);
    std::unique_ptr<KeyEventSource> source;
    switch (decision.kind) {
    case Kind::xinput:
        source = std::make_unique<XInputKeySource>(scheduler);
        break;
    case Kind::portal:
        // The probed object itself becomes the source. Moving it leaves `portal` null, which skips
        // the clean-up below.
        source = std::move(portal);
        break;
    case Kind::evdev:
        source = std::make_unique<EvdevKeySource>(scheduler);
        break;
    }
    // Still set only when the portal was probed but not chosen. The object goes before the bus
    // connection it was given.
    if (portal) {
        portal.reset();
        PortalKeySource::disconnectSessionBus();
    }
    return {std::move(source), decision.kind, decision.reason, isWayland(facts)};
}

} // namespace vesk::KeySourceChooser
