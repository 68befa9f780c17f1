#pragma once

namespace vesk {

// What the dictation controller asks of the windows: the floating bar that shows a dictation
// under way, and the main window when a permission is missing.
class DictationWindows {
  public:
    virtual ~DictationWindows() = default;

    // Show the floating bar (true), or hide it (false) unless the user keeps it always shown.
    virtual void onBarVisibilityChange(bool visible) = 0;
    // Bring the Hub window forward on its Home section.
    virtual void showHubOnHome() = 0;
};

} // namespace vesk
