#pragma once

#include "app/DictationWindows.h"

namespace vesk {

class Prefs;

// The windows of a Vesk that has none yet: each request is written to the log, so a user can
// see when the bar would appear or the Hub would open.
class LoggingDictationWindows final : public DictationWindows {
  public:
    explicit LoggingDictationWindows(const Prefs& prefs) : prefs_(prefs) {}

    void onBarVisibilityChange(bool visible) override;
    void showHubOnHome() override;

  private:
    const Prefs& prefs_;
};

} // namespace vesk
