#pragma once

#include "platform/PermissionsProbe.h"

namespace vesk {

// Answers with whatever the test sets in `grants`; counts the reads.
class FakePermissionsProbe final : public PermissionsProbe {
  public:
    PermissionGrants read() override {
        ++reads;
        return grants;
    }

    PermissionGrants grants{true, true, true};
    int reads = 0;
};

} // namespace vesk
