#pragma once

#include "state/SettingsStore.h"

#include <QMap>

namespace vesk {

// The Whisper model the app hands the preferences as its recommendation (the engine's default).
inline const QString kRecommendedModel = QStringLiteral("ggml-base");

// Settings kept in memory; `values` is open so a test can plant broken entries and inspect
// exactly what was written.
class MemorySettingsStore final : public SettingsStore {
  public:
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        values.insert(key, value);
        ++writes;
    }
    void remove(const QString& key) override {
        values.remove(key);
        ++writes;
    }

    QMap<QString, QVariant> values;
    int writes = 0;
};

} // namespace vesk
