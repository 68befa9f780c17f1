// GLib's headers use "signals" as a member name, which Qt defines as a macro: include them
// before anything that may pull in Qt.
#include <gio/gio.h>

#include "linux/AtspiAccessible.h"

#include <algorithm>

namespace vesk {

namespace {

// Interface names as they go over D-Bus; call() passes them on as they are, so a changed letter
// makes every question that uses the name fail.
constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kText[] = "org.a11y.atspi.Text";
constexpr char kEditableText[] = "org.a11y.atspi.EditableText";

// Unpacks an (so) reference. The & in the format borrows both strings from `reference`, and the
// QByteArrays built from them copy, so the result outlives the variant while `reference` itself
// only has to live through the call.
AtspiAddress addressIn(GVariant* reference) {
    const gchar* bus = nullptr;
    const gchar* path = nullptr;
    g_variant_get(reference, "(&s&o)", &bus, &path);
    return {bus, path};
}

} // namespace

// The registry's root object stands for the desktop. Its address is fixed, so building it costs no
// call, and a bus that is down shows only at the first question.
AtspiAccessible AtspiAccessible::desktop(AtspiBus& bus) {
    return {bus, {"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"}};
}

// One blocking round trip, bounded by the bus's call timeout. Ownership of floating `parameters`
// passes on here, so callers build them in place and never release them, even when the call fails.
AtspiReply AtspiAccessible::call(const char* interface, const char* method, GVariant* parameters,
                                 const char* replyType) {
    return bus_->call(address_, interface, method, parameters, replyType);
}

// Properties.Get wraps the value in a variant whose type the reply check does not see, so it is
// checked here: an int32 7 gives 7, while an unsigned 7 or a string gives nothing, just as a
// failed call does.
std::optional<int> AtspiAccessible::intProperty(const char* interface, const char* name) {
    const AtspiReply reply = call("org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", interface, name), "(v)");
    if (!reply)
        return std::nullopt;
    // The "v" format hands out a new reference to the inner value, separate from the reply's own,
    // hence the unref below.
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    std::optional<int> result;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
        result = g_variant_get_int32(value);
    g_variant_unref(value);
    return result;
}

// False means either that the application refused or that no valid reply came. After a timeout the
// application may still carry the request out, so a caller that must know the outcome has to read
// the text back.
bool AtspiAccessible::answersTrue(const char* interface, const char* method, GVariant* parameters) {
    const AtspiReply reply = call(interface, method, parameters, "(b)");
    gboolean done = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &done);
    return done;
}

// The number is cast without a range check, so a role this build's headers do not know comes
// through as an unnamed AtspiRole value.
std::optional<AtspiRole> AtspiAccessible::role() {
    const AtspiReply reply = call(kAccessible, "GetRole", nullptr, "(u)");
    if (!reply)
        return std::nullopt;
    guint32 role = 0;
    g_variant_get(reply.get(), "(u)", &role);
    return AtspiRole(role);
}

// A failed call yields the defunct state alone, so has() is false for every other state and
// callers need no separate error path.
AtspiStates AtspiAccessible::states() {
    const AtspiReply reply = call(kAccessible, "GetState", nullptr, "(au)");
    if (!reply)
        return AtspiStates::gone();
    GVariant* words = g_variant_get_child_value(reply.get(), 0);
    std::uint64_t bits = 0;
    // The first word holds states 0 to 31, the second 32 to 63.
    const gsize count = std::min<gsize>(g_variant_n_children(words), 2);
    // Words [5, 1] give 5 | 1 << 32, that is states 0, 2 and 32. Each word is widened before the
    // shift, and the count is capped at two, because shifting by the full width of the type or
    // more is undefined.
    for (gsize i = 0; i < count; ++i) {
        guint32 word = 0;
        g_variant_get_child(words, i, "u", &word);
        bits |= std::uint64_t(word) << (32 * i);
    }
    g_variant_unref(words);
    return AtspiStates(bits);
}

// Empty both when there are no children and when the call fails. Null references are dropped, so
// positions here can differ from the index childAt() takes: for A, null, B the vector holds B at
// 1.
std::vector<AtspiAccessible> AtspiAccessible::children() {
    std::vector<AtspiAccessible> children;
    const AtspiReply reply = call(kAccessible, "GetChildren", nullptr, "(a(so))");
    if (!reply)
        return children;
    GVariant* list = g_variant_get_child_value(reply.get(), 0);
    const gsize count = g_variant_n_children(list);
    for (gsize i = 0; i < count; ++i) {
        GVariant* reference = g_variant_get_child_value(list, i);
        // The child gets its own copy of the address, so releasing `reference` at the end of the
        // round does not touch it.
        AtspiAccessible child(*bus_, addressIn(reference));
        if (!child.address().isNull())
            children.push_back(std::move(child));
        g_variant_unref(reference);
    }
    g_variant_unref(list);
    return children;
}

std::optional<int> AtspiAccessible::childCount() {
    return intProperty(kAccessible, "ChildCount");
}

// Nothing comes back when the call fails, and likewise when the application answers with the null
// reference.
std::optional<AtspiAccessible> AtspiAccessible::childAt(int index) {
    const AtspiReply reply =
        call(kAccessible, "GetChildAtIndex", g_variant_new("(i)", index), "((so))");
    if (!reply)
        return std::nullopt;
    // The reply "((so))" is a tuple around the reference; child 0 is the inner (so) that
    // addressIn() expects.
    GVariant* reference = g_variant_get_child_value(reply.get(), 0);
    AtspiAccessible child(*bus_, addressIn(reference));
    g_variant_unref(reference);
    if (child.address().isNull())
        return std::nullopt;
    return child;
}

// An empty hash stands for no attributes and for no answer alike. Should a key come twice, the
// later value replaces the earlier one.
QHash<QString, QString> AtspiAccessible::attributes() {
    QHash<QString, QString> attributes;
    const AtspiReply reply = call(kAccessible, "GetAttributes", nullptr, "(a{ss})");
    if (!reply)
        return attributes;
    GVariantIter* entries = nullptr;
    g_variant_get(reply.get(), "(a{ss})", &entries);
    const gchar* key = nullptr;
    const gchar* value = nullptr;
    // The strings are borrowed from the reply, so nothing is freed per entry; fromUtf8 makes the
    // copies that are kept.
    while (g_variant_iter_loop(entries, "{&s&s}", &key, &value))
        attributes.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    g_variant_iter_free(entries);
    return attributes;
}

// Takes the address as an argument instead of using address_, because toolkitName() asks another
// object, the application's root.
QString AtspiAccessible::stringProperty(const AtspiAddress& at, const char* interface,
                                        const char* name) {
    const AtspiReply reply = bus_->call(at, "org.freedesktop.DBus.Properties", "Get",
                                        g_variant_new("(ss)", interface, name), "(v)");
    if (!reply)
        return {};
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    QString text;
    // g_variant_get_string may only be used on string types, so any other type leaves `text`
    // empty.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        text = QString::fromUtf8(g_variant_get_string(value, nullptr));
    g_variant_unref(value);
    return text;
}

QString AtspiAccessible::name() {
    return stringProperty(address_, kAccessible, "Name");
}

// The bus daemon answers this, not the application, so it works for an application that hangs.
qint64 AtspiAccessible::processId() {
    return bus_->processOf(address_.bus);
}

// Takes two round trips: the first finds the application's root object, the second reads the
// property there. A null root makes the second call fail at once, which again gives an empty
// string.
QString AtspiAccessible::toolkitName() {
    const AtspiReply application = call(kAccessible, "GetApplication", nullptr, "((so))");
    if (!application)
        return {};
    GVariant* reference = g_variant_get_child_value(application.get(), 0);
    const AtspiAddress root = addressIn(reference);
    g_variant_unref(reference);
    return stringProperty(root, "org.a11y.atspi.Application", "ToolkitName");
}

// Compares whole names exactly. The answer is not kept, so each use costs a round trip; callers
// that need it repeatedly should store it.
bool AtspiAccessible::implements(const char* interface) {
    const AtspiReply reply = call(kAccessible, "GetInterfaces", nullptr, "(as)");
    if (!reply)
        return false;
    GVariantIter* names = nullptr;
    g_variant_get(reply.get(), "(as)", &names);
    bool found = false;
    const gchar* name = nullptr;
    // The names are borrowed, so stopping at the first match leaves no string to free.
    while (!found && g_variant_iter_next(names, "&s", &name))
        found = g_strcmp0(name, interface) == 0;
    g_variant_iter_free(names);
    return found;
}

// No value means the call failed; an empty string is a real answer, a range without text.
std::optional<QString> AtspiAccessible::text(int start, int end) {
    const AtspiReply reply = call(kText, "GetText", g_variant_new("(ii)", start, end), "(s)");
    if (!reply)
        return std::nullopt;
    const gchar* text = nullptr;
    g_variant_get(reply.get(), "(&s)", &text);
    return QString::fromUtf8(text);
}

std::optional<int> AtspiAccessible::characterCount() {
    return intProperty(kText, "CharacterCount");
}

std::optional<int> AtspiAccessible::caret() {
    return intProperty(kText, "CaretOffset");
}

// The number of selections comes from a method, not a property, so it cannot go through
// intProperty().
std::optional<int> AtspiAccessible::selectionCount() {
    const AtspiReply reply = call(kText, "GetNSelections", nullptr, "(i)");
    if (!reply)
        return std::nullopt;
    gint32 count = 0;
    g_variant_get(reply.get(), "(i)", &count);
    return count;
}

// The pair is passed on as the application gave it. Start and end may be equal, so callers that
// want a real selection must test for that.
std::optional<std::pair<int, int>> AtspiAccessible::selection(int index) {
    const AtspiReply reply = call(kText, "GetSelection", g_variant_new("(i)", index), "(ii)");
    if (!reply)
        return std::nullopt;
    gint32 start = 0, end = 0;
    g_variant_get(reply.get(), "(ii)", &start, &end);
    return std::pair{start, end};
}

bool AtspiAccessible::setSelection(int index, int start, int end) {
    return answersTrue(kText, "SetSelection", g_variant_new("(iii)", index, start, end));
}

bool AtspiAccessible::addSelection(int start, int end) {
    return answersTrue(kText, "AddSelection", g_variant_new("(ii)", start, end));
}

bool AtspiAccessible::setCaret(int offset) {
    return answersTrue(kText, "SetCaretOffset", g_variant_new("(i)", offset));
}

// The temporary from toUtf8() lives until the whole call expression ends, and g_variant_new copies
// the string, so the pointer does not have to last longer. `length` goes out unchecked.
bool AtspiAccessible::insertText(int at, const QString& text, int length) {
    return answersTrue(kEditableText, "InsertText",
                       g_variant_new("(isi)", at, text.toUtf8().constData(), length));
}

bool AtspiAccessible::deleteText(int start, int end) {
    return answersTrue(kEditableText, "DeleteText", g_variant_new("(ii)", start, end));
}

// Replaces the whole value, whatever it held before, so it does not depend on how far an earlier
// partial edit got.
bool AtspiAccessible::setTextContents(const QString& text) {
    return answersTrue(kEditableText, "SetTextContents",
                       g_variant_new("(s)", text.toUtf8().constData()));
}

} // namespace vesk
