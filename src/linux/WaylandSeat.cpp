/*
 * Connects to the compositor and collects the objects its registry announces, with static
 * callbacks writing them into the instance passed as user data. The constructor needs two
 * roundtrips in order: the first runs onGlobal, which binds the seat, the second brings that
 * seat's capabilities. A failed step stores its reason in problem_ and returns, leaving later
 * members null. Afterwards events arrive through the socket notifier or an explicit roundtrip().
 */
#include "linux/WaylandSeat.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace vesk {

bool WaylandSeat::sessionHasWayland() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
}

WaylandSeat::WaylandSeat(QObject* parent) : QObject(parent) {
    // Checked first because wl_display_connect(nullptr) falls back to the socket "wayland-0" when
    // neither variable is set.
    if (!sessionHasWayland()) {
        problem_ = QStringLiteral("no Wayland compositor (WAYLAND_DISPLAY is not set)");
        return;
    }
    display_ = wl_display_connect(nullptr);
    if (!display_) {
        problem_ = QStringLiteral("cannot connect to the Wayland compositor: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Static because libwayland keeps the pointer to the listener, not a copy.
    static const wl_registry_listener listener = {&WaylandSeat::onGlobal,
                                                  &WaylandSeat::onGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    wl_display_roundtrip(display_);
    if (!seat_) {
        problem_ = QStringLiteral("the Wayland compositor offers no seat");
        return;
    }
    // The seat's capabilities come once it is bound.
    wl_display_roundtrip(display_);
    notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WaylandSeat::dispatch);
}

WaylandSeat::~WaylandSeat() {
    if (!display_)
        return;
    if (virtualKeyboards_)
        zwp_virtual_keyboard_manager_v1_destroy(virtualKeyboards_);
    if (dataControl_)
        zwlr_data_control_manager_v1_destroy(dataControl_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (registry_)
        wl_registry_destroy(registry_);
    // Disconnecting does not flush, so requests queued by the destroy calls are sent here, while
    // the connection is still open.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void WaylandSeat::onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                           uint32_t version) {
    auto* self = static_cast<WaylandSeat*>(data);
    // The first seat announced wins; later ones are ignored.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
        self->seat_ = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 1u)));
        // The null slot is for the name event, which exists from seat version 2 on. Binding at
        // version 1 keeps it from ever being called.
        static const wl_seat_listener listener = {&WaylandSeat::onCapabilities, nullptr};
        wl_seat_add_listener(self->seat_, &listener, self);
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        self->virtualKeyboards_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        // Version 1 has all the clipboard needs; the primary selection stays the user's.
        self->dataControl_ = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    }
}

// Tests one bit of the last mask received: pointer and keyboard give 3, and 3 & 2 is non-zero; a
// pointer alone gives 1, so false.
bool WaylandSeat::hasKeyboard() const {
    return capabilities_ & WL_SEAT_CAPABILITY_KEYBOARD;
}

void WaylandSeat::onCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    static_cast<WaylandSeat*>(data)->capabilities_ = capabilities;
}

void WaylandSeat::onGlobalRemove(void*, wl_registry*, uint32_t) {
    // Seats and managers of a running compositor stay; a lost compositor shows as a broken
    // connection instead.
}

// The library call returns the number of events dispatched, or -1 on failure, so 0 is a success.
bool WaylandSeat::roundtrip() {
    return display_ && wl_display_roundtrip(display_) >= 0;
}

void WaylandSeat::flush() {
    if (display_)
        wl_display_flush(display_);
}

void WaylandSeat::dispatch() {
    if (wl_display_dispatch(display_) < 0) {
        // The compositor went away: stop watching a dead socket.
        notifier_->setEnabled(false);
        // A non-empty problem_ turns connected() false, although seat_ and the managers stay set
        // until the destructor.
        problem_ = QStringLiteral("the connection to the Wayland compositor was lost");
    }
}

} // namespace vesk
