#include "state/QSettingsStore.h"

namespace vesk {

QSettingsStore::QSettingsStore()
    // The native format is INI text on Linux, in Vesk.conf (IniFormat would name it Vesk.ini).
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vesk"),
                QStringLiteral("Vesk")) {
}

QSettingsStore::QSettingsStore(const QString& path) : settings_(path, QSettings::IniFormat) {
}

QVariant QSettingsStore::value(const QString& key) const {
    return settings_.value(key);
}

void QSettingsStore::setValue(const QString& key, const QVariant& value) {
    settings_.setValue(key, value);
    settings_.sync();
}

void QSettingsStore::remove(const QString& key) {
    settings_.remove(key);
    settings_.sync();
}

} // namespace vesk
