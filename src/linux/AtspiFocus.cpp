#include "linux/AtspiFocus.h"

#include <unistd.h>

namespace vesk {

namespace {

constexpr int kMaxDepth = 64;

bool belongsTo(AtspiAccessible& object, qint64 pid) {
    const qint64 owner = object.processId();
    return pid > 0 ? owner == pid : owner != qint64(getpid());
}

// Depth first. Returns the focused editable object, if any; otherwise remembers in `candidate`
// the deepest focused object seen (a focused document that is not a text field).
std::optional<AtspiAccessible> search(AtspiAccessible& node, int depth, int& budget,
                                      std::optional<AtspiAccessible>& candidate) {
    if (--budget < 0 || depth > kMaxDepth)
        return std::nullopt;
    const AtspiStates states = node.states();
    if (states.has(ATSPI_STATE_DEFUNCT))
        return std::nullopt;
    const bool focused = states.has(ATSPI_STATE_FOCUSED);
    if (focused && states.has(ATSPI_STATE_EDITABLE))
        return node;
    if (focused)
        candidate = node;
    // Lists and tables that manage their descendants may have more children than can be
    // walked; their focused child is announced by events.
    if (states.has(ATSPI_STATE_MANAGES_DESCENDANTS))
        return std::nullopt;
    for (AtspiAccessible& child : node.children()) {
        if (std::optional<AtspiAccessible> found = search(child, depth + 1, budget, candidate))
            return found;
        if (budget < 0)
            break;
    }
    return std::nullopt;
}

} // namespace

AtspiFocus::AtspiFocus()
    : bus_([this](const AtspiAddress& object, bool focused) { focusChanged(object, focused); }) {
    bus_.connect();
}

void AtspiFocus::focusChanged(const AtspiAddress& object, bool focused) {
    if (focused) {
        last_ = object;
        lastGeneration_ = bus_.generation();
    } else if (last_ == object) {
        last_.reset();
    }
}

std::optional<AtspiAccessible> AtspiFocus::focusedObject(qint64 pid) {
    if (!bus_.connect())
        return std::nullopt;
    // An object named on an earlier bus means nothing on this one.
    if (last_ && lastGeneration_ == bus_.generation()) {
        // The events may be old: ask the object whether it still has the focus.
        AtspiAccessible object(bus_, *last_);
        const AtspiStates states = object.states();
        if (!states.has(ATSPI_STATE_DEFUNCT) && states.has(ATSPI_STATE_FOCUSED) &&
            belongsTo(object, pid))
            return object;
    }
    return walk(pid);
}

std::optional<AtspiAccessible> AtspiFocus::walk(qint64 pid) {
    int budget = kWalkLimit;
    std::optional<AtspiAccessible> candidate;
    for (AtspiAccessible& application : AtspiAccessible::desktop(bus_).children()) {
        if (!belongsTo(application, pid))
            continue;
        // The focus is in the application's active window, when it says which one that is.
        std::vector<AtspiAccessible> windows = application.children();
        std::vector<AtspiAccessible*> active;
        for (AtspiAccessible& window : windows) {
            if (window.states().has(ATSPI_STATE_ACTIVE))
                active.push_back(&window);
        }
        if (active.empty()) {
            for (AtspiAccessible& window : windows)
                active.push_back(&window);
        }
        for (AtspiAccessible* window : active) {
            if (std::optional<AtspiAccessible> found = search(*window, 1, budget, candidate))
                return found;
        }
        if (budget < 0)
            break;
    }
    return candidate;
}

} // namespace vesk
