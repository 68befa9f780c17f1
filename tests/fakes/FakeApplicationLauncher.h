#pragma once

#include "platform/ApplicationLauncher.h"

#include <vector>

namespace vesk {

// Records what it was asked to start; answers with `installed`.
class FakeApplicationLauncher final : public ApplicationLauncher {
  public:
    bool launch(const QStringList& desktopIds) override {
        launches.push_back(desktopIds);
        return installed;
    }

    std::vector<QStringList> launches;
    bool installed = true;
};

} // namespace vesk
