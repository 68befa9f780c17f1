/*
 * Walks the accessibility tree of a running application to find controls by name and role, and
 * asks them over the bus to act. Both tree walks go breadth first through a queue and pass through
 * objects that are not showing, so a visible child of a hidden parent is still reached. The two
 * actions share one helper that turns the reply into a yes or no.
 */
#include "AtspiTree.h"

#include "DesktopHarness.h"

#include <QStringList>

#include <algorithm>
#include <deque>

namespace e2e {

using vesk::AtspiAccessible;
using vesk::AtspiBus;

std::optional<AtspiAccessible> applicationOf(AtspiBus& bus, qint64 pid) {
    std::optional<AtspiAccessible> found;
    eventually(
        [&] {
            // The loop does not stop at a match: if several entries report the pid, the last one
            // wins.
            for (AtspiAccessible& application : AtspiAccessible::desktop(bus).children())
                if (application.processId() == pid)
                    found = application;
            return found.has_value();
        },
        20);
    return found;
}

std::optional<AtspiAccessible> findShowing(AtspiAccessible root, const QString& name,
                                           std::initializer_list<AtspiRole> roles) {
    std::deque<AtspiAccessible> queue{root};
    while (!queue.empty()) {
        AtspiAccessible object = queue.front();
        queue.pop_front();
        const std::optional<AtspiRole> role = object.role();
        // The role is tested first; the states and the name are asked for just when it fits.
        if (role && std::find(roles.begin(), roles.end(), *role) != roles.end() &&
            object.states().has(ATSPI_STATE_SHOWING) && object.name() == name)
            return object;
        for (AtspiAccessible& child : object.children())
            queue.push_back(child);
    }
    return std::nullopt;
}

std::string describeShowing(AtspiAccessible root) {
    QStringList lines;
    std::deque<AtspiAccessible> queue{root};
    while (!queue.empty()) {
        AtspiAccessible object = queue.front();
        queue.pop_front();
        if (object.states().has(ATSPI_STATE_SHOWING))
            lines << QStringLiteral("%1 %2")
                         .arg(int(object.role().value_or(ATSPI_ROLE_INVALID)))
                         .arg(object.name());
        for (AtspiAccessible& child : object.children())
            queue.push_back(child);
    }
    return lines.join('\n').toStdString();
}

namespace {

bool answersTrue(AtspiBus& bus, const AtspiAccessible& control, const char* interface,
                 const char* method, GVariant* parameters) {
    const vesk::AtspiReply reply =
        bus.call(control.address(), interface, method, parameters, "(b)");
    // Stays FALSE when the call brings no reply, so a failed call and a refusal look the same to
    // the caller.
    gboolean done = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &done);
    return done;
}

} // namespace

bool press(AtspiBus& bus, const AtspiAccessible& control) {
    // The argument is the index of the action to run.
    return answersTrue(bus, control, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 0));
}

bool grabFocus(AtspiBus& bus, const AtspiAccessible& control) {
    return answersTrue(bus, control, "org.a11y.atspi.Component", "GrabFocus", nullptr);
}

} // namespace e2e
