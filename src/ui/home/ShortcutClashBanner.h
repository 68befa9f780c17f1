#pragma once

#include "ui/style/Card.h"

#include <functional>

namespace vesk {

class ApplicationLauncher;
class Prefs;

// Warns that the Claude app opens its Quick Entry box on a double tap of Alt, which swallows
// Vesk's double-tap gesture. Checked by the pane when it is first shown, and by the banner when
// the keys change and whenever Vesk becomes the active application; takes no room while there
// is no clash.
class ShortcutClashBanner : public Card {
    Q_OBJECT
  public:
    // Answers whether Claude clashes, given whether one of Vesk's keys is an Alt key.
    using Check = std::function<bool(bool usesOptionKey)>;

    ShortcutClashBanner(Prefs& prefs, ApplicationLauncher& launcher, Check clashCheck,
                        QWidget* parent = nullptr);

    bool clashes() const { return clashes_; }
    bool usesOptionKey() const;
    void check();

  private:
    Prefs& prefs_;
    Check check_;
    bool clashes_ = false;
};

} // namespace vesk
