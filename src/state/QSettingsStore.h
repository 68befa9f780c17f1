#pragma once

#include "state/SettingsStore.h"

#include <QSettings>

namespace vesk {

// The user's settings file (~/.config/Vesk/Vesk.conf), flushed to disk on every write so a
// crash loses no setting. Writing what the file already holds, or removing what it does not,
// leaves the file untouched: reading the settings never rewrites them.
class QSettingsStore final : public SettingsStore {
  public:
    // The user's file. Settings that earlier builds kept in ~/.config/Vesk/Vesk.ini are copied
    // in (where the file has none) the first time, and that file is renamed aside.
    QSettingsStore();
    // For tests and tools: a store over a given file.
    explicit QSettingsStore(const QString& path);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    // The file the settings live in.
    QString fileName() const { return settings_.fileName(); }

  private:
    void importEarlierIni();
    bool holds(const QString& key, const QVariant& value) const;

    QSettings settings_;
};

} // namespace vesk
