#pragma once

namespace vesk {

// The places where the user grants what Vesk needs, or learns how to.
enum class SettingsPlace { microphone, speech, accessibility, dictation };

// The desktop's own settings, as far as Vesk may touch them. Main thread.
class DesktopSettings {
  public:
    virtual ~DesktopSettings() = default;

    // Turns the desktop's accessibility support on (other applications then expose their text
    // fields to Vesk). False when the desktop did not take it.
    virtual bool enableAccessibility() = 0;

    // Shows the desktop's settings for `place`, or Vesk's own instructions where the desktop has
    // no such settings. Returns at once.
    virtual void open(SettingsPlace place) = 0;

    // The user asked the desktop for fewer animations: moving indicators give way to calmer ones.
    // Read fresh on every call.
    virtual bool reduceMotion() const = 0;
};

} // namespace vesk
