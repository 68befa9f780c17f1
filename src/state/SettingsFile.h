#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The settings file (INI, as QSettings reads and writes it), replaced whole or not at all.
// QSettings writes through a temporary file too, but it misses a write the disk cut short: on a
// nearly full disk it renames an empty or truncated file over the settings and reports success.
// Here each new file is read back from the disk and compared with what was meant before it
// replaces the old one.
namespace vesk::SettingsFile {

// Every key the file holds, with its value; empty when it is missing or unreadable.
QVariantMap read(const QString& path);

// Applies `changes` to what the file holds now (an invalid value removes the key and the keys
// below it) and replaces the file with the result. Returns every key and value the file holds
// afterwards; nothing, with `problem` saying why, when the new file could not be written in
// full: the file is then as it was.
std::optional<QVariantMap> write(const QString& path, const QVariantMap& changes, QString* problem);

} // namespace vesk::SettingsFile
