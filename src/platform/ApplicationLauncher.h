#pragma once

#include <QString>
#include <QStringList>

namespace vesk {

// Starts other applications of the desktop by their desktop entry, as the desktop's own menu
// would. Main thread.
class ApplicationLauncher {
  public:
    virtual ~ApplicationLauncher() = default;
    // Starts the first of `desktopIds` ("name.desktop", looked up in the desktop's application
    // folders) that is installed; false when none is, or it could not be started.
    virtual bool launch(const QStringList& desktopIds) = 0;
};

} // namespace vesk
