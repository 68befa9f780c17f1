#pragma once

#include "platform/PermissionsProbe.h"

#include <functional>

namespace vesk {

// The Linux meaning of the three permissions:
// - microphone: the audio server answers and its default source is a real input (not the
//   monitor of an output). Nothing is recorded, so no "microphone in use" indicator flashes
//   each time the permissions are re-read.
// - speech: the recogniser library is linked into Vesk, so it is present whenever Vesk runs.
// - accessibility: the hotkey reaches Vesk and the accessibility bus is enabled (org.a11y.Status
//   IsEnabled), which writing into other applications needs. The hotkey reaches Vesk when the
//   keyboard can be watched (XInput2 on the X display; a readable evdev device on Wayland and the
//   console), or when `keysReachVesk` says so: a key source the desktop feeds is listening (its
//   GlobalShortcuts portal bound the keys; merely offering the portal is not enough, a desktop
//   may refuse them), or the desktop binds the keys to Vesk's command line (`vesk --bind`).
class LinuxPermissionsProbe final : public PermissionsProbe {
  public:
    // `keysReachVesk` is asked off the main thread.
    explicit LinuxPermissionsProbe(std::function<bool()> keysReachVesk = {})
        : keysReachVesk_(std::move(keysReachVesk)) {}

    PermissionGrants read() override;

    static bool audioInputAvailable();
    static bool keyboardWatchable();
    static bool accessibilityBusEnabled();

    // The accessibility bus's launcher answers on the session bus, and whether it is enabled
    // there: a desktop may run the bus with accessibility switched off (org.a11y.Status
    // IsEnabled false), which a setting of the desktop turns on.
    enum class AccessibilityBus { missing, switchedOff, enabled };
    static AccessibilityBus accessibilityBus();

  private:
    std::function<bool()> keysReachVesk_;
};

} // namespace vesk
