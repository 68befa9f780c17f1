#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVersionNumber>
#include <optional>

namespace vesk {
class SettingsStore;
}

namespace vesk::update {

// What Vesk remembers about updates between runs, in the settings file: the two automatic
// settings, when the last check succeeded, the date of the newest feed seen (so an older one
// is refused), and a verified package downloaded in the background.
class UpdateRecord {
  public:
    struct Staged {
        QVersionNumber version;
        std::uint64_t size = 0;
        QString sha256;
    };

    explicit UpdateRecord(SettingsStore& store) : store_(store) {}

    bool automaticChecks() const;
    void setAutomaticChecks(bool on);
    bool automaticDownloads() const;
    void setAutomaticDownloads(bool on);

    std::optional<QDateTime> lastCheck() const;
    void setLastCheck(const QDateTime& when);

    QDate newestFeed() const;
    // Keeps the later of the stored date and `date`.
    void noteFeed(const QDate& date);

    std::optional<Staged> staged() const;
    void setStaged(const std::optional<Staged>& staged);

  private:
    SettingsStore& store_;
};

} // namespace vesk::update
