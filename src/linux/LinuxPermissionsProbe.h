#pragma once

#include "platform/PermissionsProbe.h"

namespace vesk {

// The Linux meaning of the three permissions:
// - microphone: the audio server answers and its default source is a real input (not the
//   monitor of an output). Nothing is recorded, so no "microphone in use" indicator flashes
//   each time the permissions are re-read.
// - speech: the recogniser library is linked into Vesk, so it is present whenever Vesk runs.
// - accessibility: the hotkey can be watched (XInput2 on the X display; on Wayland the desktop's
//   GlobalShortcuts portal; a readable evdev device on Wayland and the console) and the
//   accessibility bus is enabled (org.a11y.Status IsEnabled), which writing into other applications
//   needs.
class LinuxPermissionsProbe final : public PermissionsProbe {
  public:
    PermissionGrants read() override;

    static bool audioInputAvailable();
    static bool keyboardWatchable();
    static bool globalShortcutsOffered();
    static bool accessibilityBusEnabled();

    // The accessibility bus's launcher answers on the session bus, and whether it is enabled
    // there: a desktop may run the bus with accessibility switched off (org.a11y.Status
    // IsEnabled false), which a setting of the desktop turns on.
    enum class AccessibilityBus { missing, switchedOff, enabled };
    static AccessibilityBus accessibilityBus();
};

} // namespace vesk
