#include "history/HistoryStore.h"

#include "state/AppFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

HistoryStore& HistoryStore::shared() {
    // Never destroyed: it outlives every window that may still read it at exit.
    static HistoryStore* instance = new HistoryStore(defaultPath());
    return *instance;
}

QString HistoryStore::defaultPath() {
    return AppFiles::supportDirectory() + QStringLiteral("/history.json");
}

HistoryStore::HistoryStore(const QString& path, Now now, QObject* parent)
    : QObject(parent), m_path(path), m_now(std::move(now)) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (auto decoded = decode(file.readAll())) {
            m_items = *decoded;
            return;
        }
    }
    m_undecodableFile = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

std::optional<HistoryItem> HistoryStore::last() const {
    if (m_items.isEmpty())
        return std::nullopt;
    return m_items.first();
}

void HistoryStore::append(const QString& text, const vesk::OutputMode& mode,
                          const std::optional<QString>& target) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    HistoryItem item;
    item.id = QUuid::createUuid();
    item.date = AppFiles::secondsSinceReferenceDate(m_now());
    item.text = trimmed;
    item.mode = mode.isWrite() ? QStringLiteral("write") : QStringLiteral("transcribe");
    item.targetLanguage = target;
    m_items.prepend(item);
    if (m_items.size() > capacity)
        m_items.resize(capacity);
    commit();
}

void HistoryStore::remove(const HistoryItem& item) {
    m_items.removeIf([&](const HistoryItem& i) { return i.id == item.id; });
    commit();
}

void HistoryStore::clear() {
    m_items.clear();
    commit();
}

std::optional<QList<HistoryItem>> HistoryStore::decode(const QByteArray& data) {
    return AppFiles::decodeArray<HistoryItem>(data);
}

QJsonArray HistoryStore::encode(const QList<HistoryItem>& items) {
    return AppFiles::encodeArray(items);
}

void HistoryStore::commit() {
    if (m_undecodableFile) {
        // Keep what the user had: the unreadable file goes aside before it would be replaced.
        const bool stillThere = QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink();
        m_fileWritable = !stillThere || !AppFiles::moveAside(m_path).isEmpty();
        m_undecodableFile = false;
    }
    if (m_fileWritable)
        AppFiles::save(encode(m_items), m_path);
    emit changed();
}
