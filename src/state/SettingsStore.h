#pragma once

#include <QString>
#include <QVariant>

namespace vesk {

// Where the preferences are kept: a flat key-value store. Production uses the user's settings
// file; tests use an in-memory store.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // The stored value, or an invalid QVariant when nothing is stored under `key`.
    virtual QVariant value(const QString& key) const = 0;
    // Writes at once. A failed write does not reach the caller: the store keeps the value in
    // memory, logs the failure and writes the value with its next write.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
};

} // namespace vesk
