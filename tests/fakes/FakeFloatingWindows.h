#pragma once

#include "platform/FloatingWindows.h"

#include <vector>

namespace vesk {

// Notes the windows asked onto every workspace; compositing is what the test sets.
class FakeFloatingWindows final : public FloatingWindows {
  public:
    void showOnEveryWorkspace(quintptr windowId) override { everyWorkspace.push_back(windowId); }
    bool compositing() const override { return compositor; }

    std::vector<quintptr> everyWorkspace;
    bool compositor = true;
};

} // namespace vesk
