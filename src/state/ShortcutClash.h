#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The Claude desktop app opens its Quick Entry box on a double tap of Alt (Option). When one of
// Vesk's keys is an Alt key, a double-hold meant for Vesk triggers it too; this finds out, from
// Claude's own configuration, whether that clash exists.
namespace vesk::ShortcutClash {

// Pure: `config` holds the configuration file's bytes, or nothing when it could not be read.
// A missing file, "preferences" object or "quickEntryShortcut" counts as the double-tap default.
bool claudeClashes(const std::optional<QByteArray>& config, bool usesOptionKey);

// Whether the stored hold key or hands-free key ("rightOption", "leftOption", ...) is an Alt key.
bool usesOptionKey(const QString& hotKey, const QString& handsFreeKey);

// Where Claude keeps its settings on Linux: ~/.config/Claude (under XDG_CONFIG_HOME).
QString configDirectory();
QString configPath();

// Claude counts as installed when its settings folder exists or one of the application folders
// holds its desktop entry.
bool claudeInstalled(const QString& configDirectory, const QStringList& applicationDirectories);

// The desktop entries the packagings of Claude install, for starting it.
QStringList desktopEntryIds();

// The whole check on this user's folders, as the Home pane's banner asks for it.
bool check(bool usesOptionKey);

} // namespace vesk::ShortcutClash
