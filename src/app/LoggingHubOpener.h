#pragma once

#include "ui/hub/HubSection.h"

namespace vesk {

// Stands in for the Hub window until Vesk has one: each request is written to the log.
class LoggingHubOpener final : public HubOpener {
  public:
    void show(std::optional<HubSection> section = std::nullopt) override;
};

} // namespace vesk
