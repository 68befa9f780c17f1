#include "state/QSettingsStore.h"

#include <QFile>
#include <QFileInfo>

namespace vesk {

QSettingsStore::QSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vesk"),
                QStringLiteral("Vesk")) {
    importEarlierIni();
}

QSettingsStore::QSettingsStore(const QString& path) : settings_(path, QSettings::IniFormat) {
}

void QSettingsStore::importEarlierIni() {
    const QSettings ini(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vesk"),
                        QStringLiteral("Vesk"));
    const QString iniPath = ini.fileName();
    if (iniPath == settings_.fileName() || !QFileInfo(iniPath).isFile())
        return;
    bool copied = false;
    for (const QString& key : ini.allKeys()) {
        // A setting made since (in the .conf) is newer than the one left in the .ini.
        if (!settings_.contains(key)) {
            settings_.setValue(key, ini.value(key));
            copied = true;
        }
    }
    if (copied)
        settings_.sync();
    // Only once the settings are safely in the .conf; otherwise the next start tries again.
    if (settings_.status() != QSettings::NoError)
        return;
    QString aside = iniPath + QStringLiteral(".imported");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = iniPath + QStringLiteral(".imported-%1").arg(n);
    QFile::rename(iniPath, aside);
}

QVariant QSettingsStore::value(const QString& key) const {
    return settings_.value(key);
}

bool QSettingsStore::holds(const QString& key, const QVariant& value) const {
    const QVariant stored = settings_.value(key);
    if (!stored.isValid())
        return false;
    // Of one type only: QVariant's own comparison converts between types ("1" equals true),
    // which would skip writes that change the file.
    if (stored.typeId() == value.typeId())
        return stored == value;
    // The file keeps Booleans and numbers as text, so once read back they are strings: compare
    // them as the file writes them.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return stored.typeId() == QMetaType::QString && stored.toString() == value.toString();
    default:
        return false;
    }
}

void QSettingsStore::setValue(const QString& key, const QVariant& value) {
    if (holds(key, value))
        return;
    settings_.setValue(key, value);
    settings_.sync();
}

void QSettingsStore::remove(const QString& key) {
    // remove() also drops the keys below `key`; with neither, there is nothing to write.
    if (!settings_.contains(key)) {
        settings_.beginGroup(key);
        const bool hasChildren = !settings_.allKeys().isEmpty();
        settings_.endGroup();
        if (!hasChildren)
            return;
    }
    settings_.remove(key);
    settings_.sync();
}

} // namespace vesk
