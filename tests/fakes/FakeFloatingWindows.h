#pragma once

#include "platform/FloatingWindows.h"

#include <vector>

namespace vesk {

// Notes the windows asked onto every workspace; compositing and whether showing takes the focus
// are what the test sets.
class FakeFloatingWindows final : public FloatingWindows {
  public:
    void showOnEveryWorkspace(quintptr windowId) override { everyWorkspace.push_back(windowId); }
    bool compositing() const override { return compositor; }
    bool showingTakesFocus() override { return takesFocus; }

    std::vector<quintptr> everyWorkspace;
    bool compositor = true;
    bool takesFocus = false;
};

} // namespace vesk
