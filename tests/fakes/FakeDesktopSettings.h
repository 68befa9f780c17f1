/*
 * Answers for the desktop and logs what was asked in one list, so a test can compare content and
 * order; reading reduceMotion leaves no entry.
 */
#pragma once

#include "platform/DesktopSettings.h"

#include <vector>

namespace vesk {

// Records what was asked of the desktop, in order.
class FakeDesktopSettings final : public DesktopSettings {
  public:
    enum class Request { enableAccessibility, open };
    struct Call {
        Request request;
        SettingsPlace place = SettingsPlace::accessibility;
        // Compares place too; enableAccessibility entries match each other because theirs stays at
        // the default.
        friend bool operator==(const Call&, const Call&) = default;
    };

    bool enableAccessibility() override {
        calls.push_back({Request::enableAccessibility});
        return true;
    }
    void open(SettingsPlace place) override { calls.push_back({Request::open, place}); }
    bool reduceMotion() const override { return reducedMotion; }

    std::vector<Call> calls;
    bool reducedMotion = false;
};

} // namespace vesk
