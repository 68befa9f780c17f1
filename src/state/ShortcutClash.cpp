/*
 * Answers whether a double tap of Alt would also set off the Claude app. check() gathers the facts
 * from disk, first whether the app is there and then its configuration bytes, and claudeClashes()
 * judges them without touching a file. The functions share no state, so each can be called on its
 * own with made-up input.
 */
#include "state/ShortcutClash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace vesk::ShortcutClash {

bool claudeClashes(const std::optional<QByteArray>& config, bool usesOptionKey) {
    if (!usesOptionKey)
        return false;
    if (!config)
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*config, &error);
    // Bytes that do not parse, an empty file among them, or whose top level is not an object mean
    // no clash. A file that could not be read means the opposite, see above.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue preferences = document.object().value("preferences");
    if (!preferences.isObject())
        return true;
    const QJsonValue shortcut = preferences.toObject().value("quickEntryShortcut");
    // Only an absent key stands for the default. A key set to null is present, so it reaches the
    // comparison below and gives false.
    if (shortcut.isUndefined())
        return true;
    return shortcut.isString() && shortcut.toString() == u"double-tap-option";
}

bool usesOptionKey(const QString& hotKey, const QString& handsFreeKey) {
    auto isOption = [](const QString& key) {
        return key == u"rightOption" || key == u"leftOption";
    };
    return isOption(hotKey) || isOption(handsFreeKey);
}

QString configDirectory() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An empty base would otherwise put the folder at the root of the file system, as "/Claude".
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Claude");
}

QString configPath() {
    return configDirectory() + QStringLiteral("/claude_desktop_config.json");
}

bool claudeInstalled(const QString& configDirectory, const QStringList& applicationDirectories) {
    if (QFileInfo(configDirectory).isDir())
        return true;
    // Names used by the packagings of the app; QDir matches them ignoring case.
    const QStringList desktopEntries = {"claude.desktop", "claude-desktop*.desktop",
                                        "claude_desktop*.desktop", "com.anthropic.claude*.desktop"};
    // One match in one folder is enough; a folder that does not exist lists nothing and is passed
    // over.
    for (const QString& folder : applicationDirectories) {
        if (!QDir(folder).entryList(desktopEntries, QDir::Files | QDir::Readable).isEmpty())
            return true;
    }
    return false;
}

QStringList desktopEntryIds() {
    return {"claude-desktop.desktop", "claude.desktop", "com.anthropic.claude-desktop.desktop",
            "com.anthropic.claudefordesktop.desktop", "claude_desktop.desktop"};
}

bool check(bool usesOptionKey) {
    const QStringList applications =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    if (!claudeInstalled(configDirectory(), applications))
        return false;
    std::optional<QByteArray> config;
    QFile file(configPath());
    if (file.open(QIODevice::ReadOnly))
        config = file.readAll();
    return claudeClashes(config, usesOptionKey);
}

} // namespace vesk::ShortcutClash
