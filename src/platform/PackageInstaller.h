#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vesk {

// Installs a downloaded, verified package of a newer Vesk. Installing needs the administrator's
// consent, which the desktop's installer asks for; Vesk itself never runs as administrator.
class PackageInstaller {
  public:
    virtual ~PackageInstaller() = default;
    // Hands the package to the installer. `done` runs on the main thread: with nothing when the
    // installer took the package, else with why it could not.
    virtual void install(const QString& packagePath,
                         std::function<void(std::optional<QString> failure)> done) = 0;
};

} // namespace vesk
