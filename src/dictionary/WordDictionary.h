#pragma once

#include "base/StoreFile.h"
#include "dictionary/DictionaryEntry.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace vesk {

// The user's dictionary, kept in memory and in "dictionary.json" in the data folder. Every
// change rewrites the whole file before it returns; a failed write (a full disk) keeps the
// earlier file and the change in memory, says so in the log, and the next change writes
// everything. Lives on the main thread.
class WordDictionary : public QObject {
    Q_OBJECT
  public:
    static QString defaultPath();

    // Loads `path`. A missing file gives the seed, written at once. A file that exists but cannot
    // be read or decoded is moved aside first, so the user's words are never overwritten; if it
    // cannot be moved, the seed stays in memory and that file is never written.
    explicit WordDictionary(const QString& path, QObject* parent = nullptr);

    // In stored order, new entries last.
    const QList<DictionaryEntry>& entries() const { return entries_; }

    // Adds an entry, or updates the written form and snippet flag of the entry whose spoken form
    // equals `spoken` ignoring case. False, and nothing changes, when a text is blank.
    bool add(const QString& spoken, const QString& written, bool isSnippet);
    // Flips the star of the entry with the same id; nothing happens when it is gone.
    void toggleStar(const DictionaryEntry& entry);
    void remove(const DictionaryEntry& entry);
    // Entries whose spoken or written form contains `query` (ignoring case), in display order.
    QList<DictionaryEntry> matches(const QString& query) const;

    // Reads the file again, as someone may have edited it while Vesk runs: its entries replace
    // those in memory when they differ (changed() follows). A file that is missing or cannot be
    // decoded (perhaps half written) changes nothing and is left where it is; so does any file
    // while the last change could not be saved (memory is newer then).
    void reload();
    // Reloads whenever the file changes on disk (its folder is watched too, since a file
    // replaced by a rename is a new file). Changes are gathered for a moment, so a file being
    // written is read once it is complete.
    void watchFile();

    // Why the file could not be written at the last change; empty when it was.
    QString saveProblem() const { return file_.problem(); }

    // The two starred entries a new dictionary starts with.
    static QList<DictionaryEntry> seed();
    // The file's entries, or nothing when the bytes are not an array of complete entries.
    static std::optional<QList<DictionaryEntry>> decode(const QByteArray& data);
    static QJsonArray encode(const QList<DictionaryEntry>& entries);

  signals:
    void changed();

  private:
    void save();
    void commit();

    StoreFile file_;
    QString path_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* reloadSoon_ = nullptr;
    QList<DictionaryEntry> entries_;
    bool fileWritable_ = true;
};

} // namespace vesk
