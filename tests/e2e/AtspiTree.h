// Finding and using a running application's controls on the accessibility bus by their names,
// as a screen reader user's tools do, for the end-to-end tests.
#pragma once

// GLib's headers use "signals" as a member name, which Qt defines as a macro: they come first.
#include <gio/gio.h>

#include "linux/AtspiAccessible.h"
#include "linux/AtspiBus.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <string>

namespace e2e {

// The application of process `pid` on the bus, waiting up to 20 s for it to register.
std::optional<vesk::AtspiAccessible> applicationOf(vesk::AtspiBus& bus, qint64 pid);

// The first object on screen under `root`, breadth first, with this name and one of these roles.
std::optional<vesk::AtspiAccessible> findShowing(vesk::AtspiAccessible root, const QString& name,
                                                 std::initializer_list<AtspiRole> roles);

// What is on screen under `root`, "role name" a line, for a failure's message.
std::string describeShowing(vesk::AtspiAccessible root);

// Runs the control's first action (a button's press); whether the application says it did.
bool press(vesk::AtspiBus& bus, const vesk::AtspiAccessible& control);

// Asks for the keyboard focus on the control, as a click into it gives it.
bool grabFocus(vesk::AtspiBus& bus, const vesk::AtspiAccessible& control);

} // namespace e2e
