#pragma once

#include "platform/ApplicationLauncher.h"

namespace vesk {

// Launches through GIO: the desktop entry's Exec line is split into arguments by GIO and the
// program is started directly, never through a shell.
class GioApplicationLauncher final : public ApplicationLauncher {
  public:
    bool launch(const QStringList& desktopIds) override;
};

} // namespace vesk
