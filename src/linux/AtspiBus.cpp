// GLib's headers use "signals" as a member name, which Qt defines as a macro: include them
// before anything that may pull in Qt.
#include <gio/gio.h>

#include "linux/AtspiBus.h"

namespace vesk {

namespace {

constexpr char kRegistry[] = "org.a11y.atspi.Registry";
// Must name the same event that connect() subscribes to, signal StateChanged with first argument
// "focused": the registration makes toolkits send it, the subscription makes it arrive here.
constexpr char kFocusEvent[] = "object:state-changed:focused";

// The address of the accessibility bus, as the desktop announces it.
QByteArray busAddress() {
    // An address in the environment wins and spares the session bus call. Empty counts as unset.
    const QByteArray fromEnvironment = qgetenv("AT_SPI_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    GError* error = nullptr;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!session) {
        g_clear_error(&error);
        return {};
    }
    // The expected type "(s)" makes a reply of another shape an error, so the unpacking below can
    // rely on it.
    GVariant* reply = g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, AtspiBus::kCallTimeoutMs, nullptr, &error);
    // g_bus_get_sync returns a shared connection; this drops only the reference taken here.
    g_object_unref(session);
    if (!reply) {
        g_clear_error(&error);
        return {};
    }
    const gchar* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    // `address` points into the reply, so it is copied before the reply is released.
    const QByteArray result(address);
    g_variant_unref(reply);
    return result;
}

} // namespace

// An address without a bus name or path cannot be called either, so it counts as null too.
bool AtspiAddress::isNull() const {
    return bus.isEmpty() || path.isEmpty() || path == "/org/a11y/atspi/null";
}

void AtspiReplyFree::operator()(GVariant* reply) const {
    if (reply)
        g_variant_unref(reply);
}

AtspiBus::AtspiBus(FocusListener onFocus) : onFocus_(std::move(onFocus)) {
}

// The subscription holds a bare pointer to this object, so it has to end before the object does.
AtspiBus::~AtspiBus() {
    disconnect();
}

// Returns at once while the connection is open, which lets call() run it before every request.
bool AtspiBus::connect() {
    if (connection_ && !g_dbus_connection_is_closed(connection_))
        return true;
    // A closed connection still holds a reference and a subscription; both are released before the
    // fields are overwritten.
    disconnect();
    const QByteArray address = busAddress();
    if (address.isEmpty())
        return false;
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address.constData(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) {
        g_clear_error(&error);
        return false;
    }
    // Raised before subscribing, so a listener that reads generation() during an event sees the
    // number of the connection it came from.
    ++generation_;
    if (onFocus_) {
        // The null sender and path match every application and object; "focused" filters on the
        // first argument, so other state changes are not delivered.
        subscription_ = g_dbus_connection_signal_subscribe(
            connection_, nullptr, "org.a11y.atspi.Event.Object", "StateChanged", nullptr, "focused",
            G_DBUS_SIGNAL_FLAGS_NONE, &AtspiBus::onStateChanged, this, nullptr);
        // call() enters connect() again, which returns early because connection_ is already set.
        // The reply is ignored: without the registration, calls still work.
        call({kRegistry, "/org/a11y/atspi/registry"}, "org.a11y.atspi.Registry", "RegisterEvent",
             g_variant_new("(s)", kFocusEvent), "()");
    }
    return true;
}

// Does nothing without a connection, so it can be called repeatedly. The unsubscribing needs the
// connection, hence the order.
void AtspiBus::disconnect() {
    if (!connection_)
        return;
    if (subscription_)
        g_dbus_connection_signal_unsubscribe(connection_, subscription_);
    subscription_ = 0;
    // The registry forgets the listeners of a connection that closes.
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    connection_ = nullptr;
}

AtspiReply AtspiBus::call(const AtspiAddress& object, const char* interface, const char* method,
                          GVariant* parameters, const char* replyType) {
    if (object.isNull() || !connect()) {
        // Sending would have consumed the floating parameters. Here nothing is sent, so they are
        // sunk and released to keep the same ownership for callers.
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    GError* error = nullptr;
    // Blocks for at most kCallTimeoutMs. A reply that does not match `replyType` comes back as
    // null, so callers unpack without checking the outer type.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, object.bus.constData(), object.path.constData(), interface, method, parameters,
        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    g_clear_error(&error);
    return AtspiReply(reply);
}

qint64 AtspiBus::processOf(const QByteArray& bus) {
    const AtspiReply reply =
        call({"org.freedesktop.DBus", "/org/freedesktop/DBus"}, "org.freedesktop.DBus",
             "GetConnectionUnixProcessID", g_variant_new("(s)", bus.constData()), "(u)");
    if (!reply)
        return 0;
    guint32 pid = 0;
    g_variant_get(reply.get(), "(u)", &pid);
    return pid;
}

void AtspiBus::onStateChanged(GDBusConnection*, const char* sender, const char* path, const char*,
                              const char*, GVariant* parameters, void* self) {
    // (detail "focused", detail1 1 or 0, detail2, any data, properties)
    if (!sender || !path || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_TUPLE) ||
        g_variant_n_children(parameters) < 2)
        return;
    GVariant* detail1 = g_variant_get_child_value(parameters, 1);
    // A detail of another type is reported as focus lost, not ignored.
    const bool focused =
        g_variant_is_of_type(detail1, G_VARIANT_TYPE_INT32) && g_variant_get_int32(detail1) != 0;
    g_variant_unref(detail1);
    // onFocus_ is set here, since connect() subscribes only when there is a listener.
    static_cast<AtspiBus*>(self)->onFocus_({sender, path}, focused);
}

} // namespace vesk
