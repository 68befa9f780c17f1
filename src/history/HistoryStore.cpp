/*
 * Keeps the transcript list in memory and mirrors it to a JSON file. The constructor only reads;
 * append, remove and clear change items_ and then go through commit(), the one place that saves
 * and emits changed(). When loading fails on a file that is there, undecodableFile_ makes the
 * first commit move it aside, and fileWritable_ records whether saving may go ahead.
 */
#include "history/HistoryStore.h"

#include "base/AppFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace vesk {

QString HistoryStore::defaultPath() {
    return AppFiles::supportDirectory() + QStringLiteral("/history.json");
}

HistoryStore::HistoryStore(const QString& path, Now now, QObject* parent)
    : QObject(parent), file_(path, QStringLiteral("the history")), now_(std::move(now)) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (auto decoded = decode(file.readAll())) {
            items_ = *decoded;
            return;
        }
    }
    // exists() follows links, so a link whose target is missing counts as present only through the
    // isSymLink() test.
    undecodableFile_ = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

std::optional<HistoryItem> HistoryStore::last() const {
    if (items_.isEmpty())
        return std::nullopt;
    return items_.first();
}

void HistoryStore::append(const QString& text, const vesk::OutputMode& mode,
                          const std::optional<QString>& target) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    HistoryItem item;
    item.id = QUuid::createUuid();
    item.date = AppFiles::secondsSinceReferenceDate(now_());
    item.text = trimmed;
    item.mode = mode.isWrite() ? QStringLiteral("write") : QStringLiteral("transcribe");
    item.targetLanguage = target;
    items_.prepend(item);
    // New items go in front, so with 200 stored the next append cuts off the oldest one at the
    // end.
    if (items_.size() > capacity)
        items_.resize(capacity);
    commit();
}

void HistoryStore::remove(const HistoryItem& item) {
    items_.removeIf([&](const HistoryItem& i) { return i.id == item.id; });
    commit();
}

void HistoryStore::clear() {
    items_.clear();
    commit();
}

std::optional<QList<HistoryItem>> HistoryStore::decode(const QByteArray& data) {
    return AppFiles::decodeArray<HistoryItem>(data);
}

QJsonArray HistoryStore::encode(const QList<HistoryItem>& items) {
    return AppFiles::encodeArray(items);
}

void HistoryStore::commit() {
    if (undecodableFile_) {
        // Keep what the user had: the unreadable file goes aside before it would be replaced.
        const QString& path = file_.path();
        // Checked again because the file may have gone since loading; then there is nothing to
        // move and saving can proceed.
        const bool stillThere = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
        fileWritable_ = !stillThere || !AppFiles::moveAside(path).isEmpty();
        undecodableFile_ = false;
    }
    if (fileWritable_)
        file_.save(encode(items_));
    // Emitted whether or not anything was saved, since items_ already holds the new list.
    emit changed();
}

} // namespace vesk
