#pragma once

#include "platform/PermissionsProbe.h"

#include <functional>

namespace vesk {

// The Linux meaning of the three permissions:
// - microphone: the audio server answers and its default source is a real input (not the
//   monitor of an output). Nothing is recorded, so no "microphone in use" indicator flashes
//   each time the permissions are re-read.
// - speech: the recogniser library is linked into Vesk, so it is present whenever Vesk runs.
// - accessibility: the hotkey can be watched (XInput2 on the X display; on Wayland the desktop's
//   GlobalShortcuts portal; a readable evdev device on Wayland and the console) and the
//   accessibility bus is enabled (org.a11y.Status IsEnabled), which writing into other applications
//   needs. Where the desktop binds the key to Vesk's command line instead (`vesk --bind`), those
//   bindings being in its configuration count for the hotkey.
class LinuxPermissionsProbe final : public PermissionsProbe {
  public:
    // `keysBoundByDesktop` answers whether the desktop binds the hotkey to Vesk's command line;
    // it is asked off the main thread.
    explicit LinuxPermissionsProbe(std::function<bool()> keysBoundByDesktop = {})
        : keysBoundByDesktop_(std::move(keysBoundByDesktop)) {}

    PermissionGrants read() override;

    static bool audioInputAvailable();
    static bool keyboardWatchable();
    static bool globalShortcutsOffered();
    static bool accessibilityBusEnabled();

  private:
    std::function<bool()> keysBoundByDesktop_;
};

} // namespace vesk
