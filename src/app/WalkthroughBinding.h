#pragma once

#include "ui/onboarding/KeyBindingOffer.h"

#include <optional>

namespace vesk {

class Prefs;

// The walkthrough's offer to bind the hotkey where the desktop must (DesktopBinding, BindSetup),
// and whether such bindings are in place already.
namespace WalkthroughBinding {

// The offer for the Wayland desktop Vesk runs on, when it is one `vesk --bind` knows; the keys
// are the settings' when it is applied.
std::optional<KeyBindingOffer> forThisDesktop(const Prefs& prefs);

// Whether the desktop Vesk runs on has Vesk's bindings in its configuration (any thread).
bool keysBoundByDesktop();

} // namespace WalkthroughBinding

} // namespace vesk
