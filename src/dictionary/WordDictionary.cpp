/*
 * Keeps the dictionary entries in memory and mirrors them to a JSON file. A change made through
 * add, toggleStar or remove edits the list, then commit writes the whole list and emits changed,
 * so listeners run after the write attempt. Changes made on disk come the other way: the watcher
 * starts a short timer, and reload swaps in the decoded entries. fileWritable_ holds back writes
 * when an unreadable file could not be moved aside, until reload takes good entries from it.
 */
#include "dictionary/WordDictionary.h"

#include "base/AppFiles.h"
#include "dictionary/Trim.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace vesk {

QString WordDictionary::defaultPath() {
    return AppFiles::supportDirectory() + QStringLiteral("/dictionary.json");
}

WordDictionary::WordDictionary(const QString& path, QObject* parent)
    : QObject(parent), file_(path, QStringLiteral("the dictionary")), path_(path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (auto decoded = decode(file.readAll())) {
            entries_ = *decoded;
            return;
        }
    }
    file.close();
    // exists() follows links and is false for one without a target, so isSymLink catches that
    // case. An empty result from moveAside means the file is still in place, and save() then
    // leaves it alone.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        fileWritable_ = !AppFiles::moveAside(path).isEmpty();
    entries_ = seed();
    save();
}

QList<DictionaryEntry> WordDictionary::seed() {
    return {DictionaryEntry::make("vesk", "Vesk", true, false),
            DictionaryEntry::make("vesk bien", "Vesk bien.", true, false)};
}

std::optional<QList<DictionaryEntry>> WordDictionary::decode(const QByteArray& data) {
    return AppFiles::decodeArray<DictionaryEntry>(data);
}

QJsonArray WordDictionary::encode(const QList<DictionaryEntry>& entries) {
    return AppFiles::encodeArray(entries);
}

bool WordDictionary::add(const QString& spoken, const QString& written, bool isSnippet) {
    const QString trimmedSpoken = spoken.trimmed();
    const QString trimmedWritten = isSnippet ? trimSpacesAndTabs(written) : written.trimmed();
    if (trimmedSpoken.isEmpty() || trimmedWritten.isEmpty())
        return false;
    const DictionaryEntry made =
        DictionaryEntry::make(trimmedSpoken, trimmedWritten, false, isSnippet);

    // An update keeps the entry's id, star and position: adding "VESK" over the seed changes its
    // written form and leaves it starred.
    auto existing = std::find_if(entries_.begin(), entries_.end(), [&](const DictionaryEntry& e) {
        return e.spoken.compare(trimmedSpoken, Qt::CaseInsensitive) == 0;
    });
    if (existing != entries_.end()) {
        existing->written = made.written;
        existing->isSnippet = made.isSnippet;
    } else {
        entries_.append(made);
    }
    commit();
    return true;
}

void WordDictionary::toggleStar(const DictionaryEntry& entry) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const DictionaryEntry& e) { return e.id == entry.id; });
    if (found == entries_.end())
        return;
    found->starred = !found->starred;
    commit();
}

void WordDictionary::remove(const DictionaryEntry& entry) {
    entries_.removeIf([&](const DictionaryEntry& e) { return e.id == entry.id; });
    commit();
}

QList<DictionaryEntry> WordDictionary::matches(const QString& query) const {
    // A query of spaces alone becomes an empty needle and shows the whole list.
    const QString needle = trimSpacesAndTabs(query);
    QList<DictionaryEntry> shown = DictionaryEntry::sorted(entries_);
    if (needle.isEmpty())
        return shown;
    shown.removeIf([&](const DictionaryEntry& e) {
        return !e.spoken.contains(needle, Qt::CaseInsensitive) &&
               !e.written.contains(needle, Qt::CaseInsensitive);
    });
    return shown;
}

void WordDictionary::reload() {
    // While the last change could not be written, memory holds what the file lacks: keep it.
    if (!file_.problem().isEmpty())
        return;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<QList<DictionaryEntry>> decoded = decode(file.readAll());
    // The program's own save also wakes the watcher. The decoded entries then equal those in
    // memory, and stopping here avoids a needless changed().
    if (!decoded || *decoded == entries_)
        return;
    entries_ = *decoded;
    // The file may have been unwritable earlier; it holds good entries now, so changes go there.
    fileWritable_ = true;
    emit changed();
}

void WordDictionary::watchFile() {
    if (watcher_)
        return;
    watcher_ = new QFileSystemWatcher(this);
    reloadSoon_ = new QTimer(this);
    reloadSoon_->setSingleShot(true);
    reloadSoon_->setInterval(150);
    connect(reloadSoon_, &QTimer::timeout, this, [this] {
        // A file replaced by a rename is watched anew.
        if (!watcher_->files().contains(path_) && QFileInfo::exists(path_))
            watcher_->addPath(path_);
        reload();
    });
    // Each notice restarts the 150 ms timer, so notices at 0, 50 and 100 ms lead to one reload at
    // about 250 ms.
    auto soon = [this] { reloadSoon_->start(); };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, soon);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, soon);
    // The folder watch also notices a file that does not exist yet.
    watcher_->addPath(QFileInfo(path_).absolutePath());
    if (QFileInfo::exists(path_))
        watcher_->addPath(path_);
}

void WordDictionary::save() {
    if (fileWritable_)
        file_.save(encode(entries_));
}

void WordDictionary::commit() {
    save();
    emit changed();
}

} // namespace vesk
