#pragma once

#include "app/DictationWindows.h"

namespace vesk {

class HubOpener;
class Prefs;

// The windows the dictation asks for: the Hub opens on Home; the floating bar, which Vesk does
// not have yet, is written to the log, so a user can see when it would appear.
class LoggingDictationWindows final : public DictationWindows {
  public:
    LoggingDictationWindows(const Prefs& prefs, HubOpener& hub) : prefs_(prefs), hub_(hub) {}

    void onBarVisibilityChange(bool visible) override;
    void showHubOnHome() override;

  private:
    const Prefs& prefs_;
    HubOpener& hub_;
};

} // namespace vesk
