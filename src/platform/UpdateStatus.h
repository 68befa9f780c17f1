#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

namespace vesk {

// What the windows show of Vesk's updates: whether a check may start now, the version that is
// waiting to be installed, the running version, when the last check was, and the two
// automatic settings. Values change on the main thread only, each change followed by changed().
class UpdateStatus : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    virtual bool canCheck() const = 0;
    virtual std::optional<QString> waitingVersion() const = 0;
    // Starts a check the user asked for; the answer comes through the values above.
    virtual void checkForUpdates() = 0;

    // The version that runs, e.g. "0.1.0".
    virtual QString currentVersion() const = 0;
    // When updates were last looked for; nothing before the first check.
    virtual std::optional<QDateTime> lastCheck() const = 0;
    // Whether updates are looked for on a schedule, and installed without asking.
    virtual bool automaticChecks() const = 0;
    virtual void setAutomaticChecks(bool on) = 0;
    virtual bool automaticDownloads() const = 0;
    virtual void setAutomaticDownloads(bool on) = 0;

  signals:
    void changed();
};

} // namespace vesk
