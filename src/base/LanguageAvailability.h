#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vesk {

// Which recognition languages the system recogniser can run on this machine. Main thread only.
class LanguageAvailability {
  public:
    virtual ~LanguageAvailability() = default;

    // Starts a scan of the installed languages unless one is running. `completion` runs on the
    // main thread with the installed locale identifiers, ordered by the names shown to the
    // user; a call made while a scan runs never completes (the running scan reports).
    virtual void scan(std::function<void(const QStringList& installed)> completion) = 0;
    // Forgets cached "not installed" answers so a language added since is looked at again.
    virtual void invalidate() = 0;
    // Whether the language has an installed model (cached).
    virtual bool hasOfflineModel(const QString& localeIdentifier) = 0;
};

} // namespace vesk
