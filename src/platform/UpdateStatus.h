#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace vesk {

// What the windows show of Vesk's updates: whether a check may start now, and the version that
// is waiting to be installed. Values change on the main thread only, each change followed by
// changed().
class UpdateStatus : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    virtual bool canCheck() const = 0;
    virtual std::optional<QString> waitingVersion() const = 0;
    // Starts a check the user asked for; the answer comes through the values above.
    virtual void checkForUpdates() = 0;

  signals:
    void changed();
};

} // namespace vesk
