#pragma once

#include "state/SettingsStore.h"

#include <QVariantMap>

namespace vesk {

// The user's settings file (~/.config/Vesk/Vesk.conf), written on every change so a crash loses
// no setting. Writing what the file already holds, or removing what it does not, leaves the
// file untouched: reading the settings never rewrites them. The file is replaced whole or not
// at all (see SettingsFile): when it cannot be written (a full disk), the log says so, it keeps
// what it held, and the change holds in memory and goes into the next write, or the last one
// when the store is destroyed.
class QSettingsStore final : public SettingsStore {
  public:
    // The user's file. Settings that earlier builds kept in ~/.config/Vesk/Vesk.ini are copied
    // in (where the file has none) the first time, and that file is renamed aside.
    QSettingsStore();
    // For tests and tools: a store over a given file.
    explicit QSettingsStore(const QString& path);
    ~QSettingsStore() override;
    QSettingsStore(const QSettingsStore&) = delete;
    QSettingsStore& operator=(const QSettingsStore&) = delete;

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    // The file the settings live in.
    QString fileName() const { return path_; }
    // Why the last write failed; empty when it succeeded or none was needed.
    const QString& problem() const { return problem_; }

  private:
    void importEarlierIni();
    bool holds(const QString& key, const QVariant& value) const;
    bool writePending();

    QString path_;
    QVariantMap values_;
    // System-wide defaults (/etc/xdg/Vesk/Vesk.conf and the like), read where the file has
    // no value of its own; never written.
    QVariantMap fallbacks_;
    // Changes not in the file yet; an invalid value removes the key.
    QVariantMap pending_;
    QString problem_;
};

} // namespace vesk
