#pragma once

#include "app/DictationWindows.h"

#include <QStringList>

namespace vesk {

// Writes down what the windows were asked: "bar on", "bar off", "hub home".
class FakeDictationWindows final : public DictationWindows {
  public:
    void onBarVisibilityChange(bool visible) override {
        calls << (visible ? QStringLiteral("bar on") : QStringLiteral("bar off"));
    }
    void showHubOnHome() override { calls << QStringLiteral("hub home"); }

    QStringList calls;
};

} // namespace vesk
