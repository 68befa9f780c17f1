#pragma once

#include "base/OutputMode.h"
#include "base/StoreFile.h"
#include "history/HistoryItem.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// The most recent transcripts, newest first, at most 200, kept in memory and in "history.json"
// in the data folder. Every change rewrites the whole file before it returns; a failed write
// (a full disk) keeps the earlier file and the change in memory, says so in the log, and the
// next change writes everything. Lives on the main thread.
class HistoryStore : public QObject {
    Q_OBJECT
  public:
    static constexpr qsizetype capacity = 200;
    using Now = std::function<QDateTime()>;

    static QString defaultPath();

    // Loads `path`; a missing or undecodable file gives an empty history and nothing is written
    // at load. A file that exists but cannot be decoded is moved aside before the first save;
    // if it cannot be moved, that file is never written.
    explicit HistoryStore(const QString& path, Now now = &QDateTime::currentDateTimeUtc,
                          QObject* parent = nullptr);

    const QList<HistoryItem>& items() const { return items_; }
    std::optional<HistoryItem> last() const;

    // Records a transcript with the mode it was made for ("write" or "transcribe" in the file)
    // and the target language of write mode as the caller passes it. A blank text is ignored.
    void append(const QString& text, const vesk::OutputMode& mode,
                const std::optional<QString>& target);
    void remove(const HistoryItem& item);
    void clear();

    // Why the file could not be written at the last change; empty when it was.
    QString saveProblem() const { return file_.problem(); }

    static std::optional<QList<HistoryItem>> decode(const QByteArray& data);
    static QJsonArray encode(const QList<HistoryItem>& items);

  signals:
    void changed();

  private:
    void commit();

    StoreFile file_;
    Now now_;
    QList<HistoryItem> items_;
    bool undecodableFile_ = false;
    bool fileWritable_ = true;
};

} // namespace vesk
