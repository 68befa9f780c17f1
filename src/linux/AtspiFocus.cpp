#include "linux/AtspiRef.h"

#include "linux/AtspiFocus.h"

#include <vector>

#include <unistd.h>

namespace vesk {

namespace {

// No call to an application may hold Vesk up longer than this (the library's default is 25 s,
// so a hung application would freeze dictation).
constexpr int kCallTimeoutMs = 1500;
constexpr int kMaxDepth = 64;

struct States {
    bool focused = false;
    bool editable = false;
    bool active = false;
    bool managesDescendants = false;
    bool defunct = true;
};

States statesOf(AtspiAccessible* object) {
    States states;
    AtspiStateSet* set = atspi_accessible_get_state_set(object);
    if (!set)
        return states;
    states.focused = atspi_state_set_contains(set, ATSPI_STATE_FOCUSED);
    states.editable = atspi_state_set_contains(set, ATSPI_STATE_EDITABLE);
    states.active = atspi_state_set_contains(set, ATSPI_STATE_ACTIVE);
    states.managesDescendants = atspi_state_set_contains(set, ATSPI_STATE_MANAGES_DESCENDANTS);
    states.defunct = atspi_state_set_contains(set, ATSPI_STATE_DEFUNCT);
    g_object_unref(set);
    return states;
}

qint64 processOf(AtspiAccessible* object) {
    GError* error = nullptr;
    const guint pid = atspi_accessible_get_process_id(object, &error);
    return failed(error) ? 0 : qint64(pid);
}

bool belongsTo(AtspiAccessible* object, qint64 pid) {
    const qint64 owner = processOf(object);
    return pid > 0 ? owner == pid : owner != qint64(getpid());
}

std::vector<AtspiRef<AtspiAccessible>> childrenOf(AtspiAccessible* object) {
    std::vector<AtspiRef<AtspiAccessible>> children;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(object, &error);
    if (failed(error))
        return children;
    for (gint i = 0; i < count; ++i) {
        AtspiRef<AtspiAccessible> child(atspi_accessible_get_child_at_index(object, i, &error));
        if (!failed(error) && child)
            children.push_back(std::move(child));
    }
    return children;
}

// Depth first. Returns the focused editable object, if any; otherwise remembers in `candidate`
// the deepest focused object seen (a focused document that is not a text field).
AtspiAccessible* search(AtspiAccessible* node, int depth, int& budget,
                        AtspiRef<AtspiAccessible>& candidate) {
    if (--budget < 0 || depth > kMaxDepth)
        return nullptr;
    const States states = statesOf(node);
    if (states.defunct)
        return nullptr;
    if (states.focused && states.editable)
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    if (states.focused)
        candidate.reset(static_cast<AtspiAccessible*>(g_object_ref(node)));
    // Lists and tables that manage their descendants may have more children than can be
    // walked; their focused child is announced by events.
    if (states.managesDescendants)
        return nullptr;
    for (auto& child : childrenOf(node)) {
        if (AtspiAccessible* found = search(child.get(), depth + 1, budget, candidate))
            return found;
        if (budget < 0)
            break;
    }
    return nullptr;
}

} // namespace

AtspiFocus::AtspiFocus() {
    atspi_init();
    atspi_set_timeout(kCallTimeoutMs, kCallTimeoutMs);
    listener_ = atspi_event_listener_new(&AtspiFocus::onFocusEvent, this, nullptr);
    GError* error = nullptr;
    if (listener_ &&
        !atspi_event_listener_register(listener_, "object:state-changed:focused", &error))
        g_clear_error(&error);
}

AtspiFocus::~AtspiFocus() {
    if (listener_) {
        GError* error = nullptr;
        atspi_event_listener_deregister(listener_, "object:state-changed:focused", &error);
        g_clear_error(&error);
        g_object_unref(listener_);
    }
    if (last_)
        g_object_unref(last_);
}

void AtspiFocus::onFocusEvent(AtspiEvent* event, void* data) {
    auto* self = static_cast<AtspiFocus*>(data);
    if (event->source) {
        if (event->detail1) {
            if (self->last_)
                g_object_unref(self->last_);
            self->last_ = static_cast<AtspiAccessible*>(g_object_ref(event->source));
        } else if (event->source == self->last_) {
            g_object_unref(self->last_);
            self->last_ = nullptr;
        }
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

AtspiAccessible* AtspiFocus::focusedObject(qint64 pid) {
    if (last_) {
        // The events may be old: ask the object whether it still has the focus.
        const States states = statesOf(last_);
        if (!states.defunct && states.focused && belongsTo(last_, pid))
            return static_cast<AtspiAccessible*>(g_object_ref(last_));
    }
    return walk(pid);
}

AtspiAccessible* AtspiFocus::walk(qint64 pid) {
    AtspiRef<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return nullptr;
    int budget = kWalkLimit;
    AtspiRef<AtspiAccessible> candidate;
    for (auto& application : childrenOf(desktop.get())) {
        if (!belongsTo(application.get(), pid))
            continue;
        // The focus is in the application's active window, when it says which one that is.
        std::vector<AtspiRef<AtspiAccessible>> windows = childrenOf(application.get());
        std::vector<AtspiAccessible*> active;
        for (auto& window : windows) {
            if (statesOf(window.get()).active)
                active.push_back(window.get());
        }
        if (active.empty()) {
            for (auto& window : windows)
                active.push_back(window.get());
        }
        for (AtspiAccessible* window : active) {
            if (AtspiAccessible* found = search(window, 1, budget, candidate))
                return found;
        }
        if (budget < 0)
            break;
    }
    return candidate.release();
}

} // namespace vesk
