#pragma once

#include "state/SettingsStore.h"

#include <QSettings>

namespace vesk {

// The user's settings file (~/.config/Vesk/Vesk.conf), flushed to disk on every write so a
// crash loses no setting.
class QSettingsStore final : public SettingsStore {
  public:
    QSettingsStore();
    // For tests and tools: a store over a given file.
    explicit QSettingsStore(const QString& path);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    // The file the settings live in.
    QString fileName() const { return settings_.fileName(); }

  private:
    QSettings settings_;
};

} // namespace vesk
