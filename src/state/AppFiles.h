#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

// The app's data folder and the one way its stores write JSON.
namespace AppFiles {

// ~/.local/share/Vesk (under XDG_DATA_HOME), created when missing. A failure to create it is
// ignored: later writes into it fail and the stores keep their state in memory.
QString supportDirectory();

// Writes `value` as indented JSON with sorted keys, atomically: a temporary file in the same
// folder is written, flushed to disk and renamed over the target, so a reader never sees half a
// file. Returns whether the file was written; callers may ignore it.
bool save(const QJsonValue& value, const QString& path);

// Dates are stored as seconds since 2001-01-01 00:00:00 UTC.
double secondsSinceReferenceDate(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

// Moves an unreadable file aside ("<name>.corrupt-<yyyyMMdd-HHmmss>") so that nothing the user
// made is overwritten by a fresh save. Returns the new path, or an empty string on failure.
QString moveAside(const QString& path);

} // namespace AppFiles
