#pragma once

namespace vesk {

// The three things Vesk needs the desktop to allow, read fresh on every call.
struct PermissionGrants {
    // An audio input can be opened.
    bool microphone = false;
    // The speech recogniser is available to this process.
    bool speech = false;
    // The hotkey can be watched and the accessibility bus (for writing into other apps) is on.
    bool accessibility = false;

    friend bool operator==(const PermissionGrants&, const PermissionGrants&) = default;
};

class PermissionsProbe {
  public:
    virtual ~PermissionsProbe() = default;
    // Main thread; may block briefly (well under a second) when a desktop service is slow.
    virtual PermissionGrants read() = 0;
};

} // namespace vesk
