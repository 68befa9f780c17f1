#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace vesk::PlasmaShortcutGroups {

// Plasma keeps the shortcuts a GlobalShortcuts portal session binds in a group of its global
// shortcut registry (kglobalaccel, kglobalshortcutsrc) named after the session's token. Earlier
// runs of Vesk named each session after their process ("vesk1234_1"): such a group outlives its
// run and keeps the key, so that the group of a later run asking for the same key stays unbound.
//
// Whether a registry component's name is one of those per-run groups.
bool isPerRunGroup(const QString& component);

// Empties the per-run groups no running program holds any more (the registry's cleanUp drops
// only inactive shortcuts), so their keys are free again. Does nothing where Plasma's registry
// is not running (it is never started for this). The names of the groups emptied.
QStringList releaseStaleGroups(QDBusConnection& bus);

} // namespace vesk::PlasmaShortcutGroups
