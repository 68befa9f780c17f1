#pragma once

#include "platform/PackageInstaller.h"

#include <QString>

namespace vesk {

// Installs a .deb the way the desktop would: with the software centre that handles Debian
// packages (the desktop's handler for the type, when it is a package manager), else with
// `pkexec apt-get install`, which asks for the administrator's password. Programs are started
// with their arguments directly, never through a shell.
class DebPackageInstaller final : public PackageInstaller {
  public:
    void install(const QString& packagePath,
                 std::function<void(std::optional<QString> failure)> done) override;

  private:
    // Opens the package in the desktop's software centre; false when there is none.
    static bool openInSoftwareCentre(const QString& packagePath);
};

} // namespace vesk
