#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vesk {

// The Hub window's sections, in sidebar order. The raw value is what the hubSection preference
// stores.
enum class HubSection { home, dictionary, settings };

namespace HubSections {

inline constexpr std::array<HubSection, 3> all{HubSection::home, HubSection::dictionary,
                                               HubSection::settings};

QString rawValue(HubSection section);
// Exactly the three raw values; anything else (empty included) is no section.
std::optional<HubSection> fromRawValue(const QString& value);
QString title(HubSection section);

} // namespace HubSections

// Brings the Hub window forward: the one way other windows and the app open it. Without a
// section it shows the section the user looked at last.
class HubOpener {
  public:
    virtual ~HubOpener() = default;
    virtual void show(std::optional<HubSection> section = std::nullopt) = 0;
};

} // namespace vesk
