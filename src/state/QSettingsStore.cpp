#include "state/QSettingsStore.h"

#include "base/StoreFile.h"
#include "state/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace vesk {

namespace {

bool isBelow(const QString& key, const QString& group) {
    return key.startsWith(group) && key.size() > group.size() && key.at(group.size()) == '/';
}

} // namespace

QSettingsStore::QSettingsStore() {
    const QSettings user(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vesk"),
                         QStringLiteral("Vesk"));
    path_ = user.fileName();
    values_ = SettingsFile::read(path_);
    for (const QString& key : user.allKeys()) {
        if (!values_.contains(key))
            fallbacks_.insert(key, user.value(key));
    }
    importEarlierIni();
}

QSettingsStore::QSettingsStore(const QString& path)
    : path_(path), values_(SettingsFile::read(path)) {
}

QSettingsStore::~QSettingsStore() {
    if (!pending_.isEmpty())
        writePending();
}

void QSettingsStore::importEarlierIni() {
    const QSettings ini(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vesk"),
                        QStringLiteral("Vesk"));
    const QString iniPath = ini.fileName();
    if (iniPath == path_ || !QFileInfo(iniPath).isFile())
        return;
    for (const QString& key : ini.allKeys()) {
        // A setting made since (in the .conf) is newer than the one left in the .ini.
        if (!values_.contains(key)) {
            values_.insert(key, ini.value(key));
            pending_.insert(key, ini.value(key));
        }
    }
    // Only once the settings are safely in the .conf; otherwise the next start tries again.
    if (!pending_.isEmpty() && !writePending())
        return;
    QString aside = iniPath + QStringLiteral(".imported");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = iniPath + QStringLiteral(".imported-%1").arg(n);
    QFile::rename(iniPath, aside);
}

QVariant QSettingsStore::value(const QString& key) const {
    return values_.value(key, fallbacks_.value(key));
}

bool QSettingsStore::holds(const QString& key, const QVariant& value) const {
    const QVariant stored = values_.value(key);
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
    values_.insert(key, value);
    pending_.insert(key, value);
    writePending();
}

void QSettingsStore::remove(const QString& key) {
    // remove() also drops the keys below `key`; with neither, there is nothing to write.
    bool found = values_.remove(key) > 0;
    values_.removeIf([&](const auto& entry) {
        const bool below = isBelow(entry.key(), key);
        found = found || below;
        return below;
    });
    if (!found)
        return;
    // A removal written after a pending change below the key would undo it: drop those.
    pending_.removeIf([&](const auto& entry) { return isBelow(entry.key(), key); });
    pending_.insert(key, QVariant());
    writePending();
}

bool QSettingsStore::writePending() {
    QString problem;
    const std::optional<QVariantMap> written = SettingsFile::write(path_, pending_, &problem);
    if (!written) {
        problem_ = problem;
        qCWarning(lcFiles).noquote()
            << QStringLiteral("Could not save the settings (%1): %2. The file is unchanged; "
                              "the changes hold while Vesk runs and are saved with the next one.")
                   .arg(path_, problem_);
        return false;
    }
    if (!problem_.isEmpty())
        qCInfo(lcFiles).noquote() << QStringLiteral("Saved the settings again (%1).").arg(path_);
    problem_.clear();
    pending_.clear();
    // What the file holds now, with the changes another program made to it meanwhile.
    values_ = *written;
    return true;
}

} // namespace vesk
