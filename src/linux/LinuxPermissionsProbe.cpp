// GLib's headers use "signals" as a member name, which Qt defines as a macro: include them
// before anything that may pull in Qt.
#include <gio/gio.h>

#include "linux/LinuxPermissionsProbe.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace vesk {

namespace {

// Every desktop service is asked with a bound, so a hung service cannot freeze the app.
constexpr auto kServiceTimeout = std::chrono::milliseconds(500);

// Shared by the two callbacks below while audioInputAvailable runs the loop. done ends the wait,
// on failure as well as success; available stays false unless a real input was seen.
struct SourceQuery {
    bool done = false;
    bool available = false;
    pa_operation* operation = nullptr;
};

// PulseAudio calls this for the source found, then once more with a nonzero eol that carries no
// source. For a microphone the first call sets available and the second sets done; a failed lookup
// brings a negative eol alone, so done is set and available stays false.
void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* query = static_cast<SourceQuery*>(userdata);
    if (eol != 0) {
        query->done = true;
        return;
    }
    if (info && info->monitor_of_sink == PA_INVALID_INDEX)
        query->available = true;
}

// Second step of the chain: the server's answer names the default source, which is then looked up.
// Without a name, or if the lookup cannot be sent, done is set here so the loop ends at once
// instead of running out its time.
void onServerInfo(pa_context* context, const pa_server_info* info, void* userdata) {
    auto* query = static_cast<SourceQuery*>(userdata);
    if (!info || !info->default_source_name || !*info->default_source_name) {
        query->done = true;
        return;
    }
    pa_operation* next =
        pa_context_get_source_info_by_name(context, info->default_source_name, onSourceInfo, query);
    if (!next)
        query->done = true;
    else
        pa_operation_unref(next);
}

} // namespace

// Drives a private main loop on the calling thread, so the callbacks run inside
// pa_mainloop_dispatch and may write to the local query without a lock. The requests follow one
// another: connect, wait for ready, server info, then source info.
bool LinuxPermissionsProbe::audioInputAvailable() {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Vesk");
    SourceQuery query;
    bool asked = false;
    // Never start an audio server just to look at it.
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + kServiceTimeout;
        while (!query.done) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                break;
            const pa_context_state_t state = pa_context_get_state(context);
            // A context that failed or was terminated will never become ready, so waiting out the
            // deadline would gain nothing.
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            if (state == PA_CONTEXT_READY && !asked) {
                asked = true;
                pa_operation* op = pa_context_get_server_info(context, onServerInfo, &query);
                if (!op)
                    break;
                // Gives up only this reference; the request goes on and still calls back.
                pa_operation_unref(op);
            }
            // The poll may sleep no longer than the time left, in microseconds: 120 ms into the
            // 500 ms budget, left is 380000.
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
            if (pa_mainloop_prepare(loop, int(left)) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        // Disconnecting drops requests still under way, so after a timeout no callback reaches
        // query once it has gone out of scope.
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    // A timeout or lost connection leaves done false, which counts as no input.
    return query.done && query.available;
}

bool LinuxPermissionsProbe::keyboardWatchable() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    const bool wayland =
        (session && std::strcmp(session, "wayland") == 0) || (waylandDisplay && *waylandDisplay);
    // Under Wayland the X display (if any) only sees keys typed into X programs.
    // XInput2 does not come and go within a session: once seen, it is not asked again, which
    // keeps the repeated permission refresh from reconnecting to the X server every time.
    static std::string xi2Display;
    const char* displayName = std::getenv("DISPLAY");
    // Only a success is remembered, and only for this display name: a failed check is tried again
    // on the next call, and a changed DISPLAY is asked afresh.
    if (!wayland && displayName && xi2Display == displayName)
        return true;
    if (!wayland && displayName) {
        if (Display* display = XOpenDisplay(nullptr)) {
            int opcode = 0, event = 0, error = 0;
            bool xi2 = false;
            if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) {
                // Passes in the version wanted, 2.0, and gets back the one the server supports.
                int major = 2, minor = 0;
                xi2 = XIQueryVersion(display, &major, &minor) == Success && major >= 2;
            }
            XCloseDisplay(display);
            if (xi2) {
                xi2Display = displayName;
                return true;
            }
        }
    }
    // Reached under Wayland, without a display, or when the X server could not be opened or lacks
    // XInput2. One readable event device is enough.
    DIR* dir = opendir("/dev/input");
    if (!dir)
        return false;
    bool readable = false;
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "event", 5) != 0)
            continue;
        const std::string path = std::string("/dev/input/") + entry->d_name;
        if (access(path.c_str(), R_OK) == 0) {
            readable = true;
            break;
        }
    }
    closedir(dir);
    return readable;
}

bool LinuxPermissionsProbe::accessibilityBusEnabled() {
    return accessibilityBus() == AccessibilityBus::enabled;
}

// No session bus, a failed call and a timeout all give missing; an answer other than a boolean
// true gives switchedOff.
LinuxPermissionsProbe::AccessibilityBus LinuxPermissionsProbe::accessibilityBus() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return AccessibilityBus::missing;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, int(kServiceTimeout.count()), nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return AccessibilityBus::missing;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // The property arrives boxed in a variant that may hold another type, so its type is checked
    // before the boolean is read.
    const bool enabled = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
                         g_variant_get_boolean(value);
    if (value)
        g_variant_unref(value);
    g_variant_unref(reply);
    return enabled ? AccessibilityBus::enabled : AccessibilityBus::switchedOff;
}

PermissionGrants LinuxPermissionsProbe::read() {
    PermissionGrants grants;
    grants.microphone = audioInputAvailable();
    grants.speech = true;
    // The callback may be empty, and is asked only when the keyboard cannot be watched.
    const bool hotKey = keyboardWatchable() || (keysReachVesk_ && keysReachVesk_());
    grants.accessibility = hotKey && accessibilityBusEnabled();
    return grants;
}

} // namespace vesk
