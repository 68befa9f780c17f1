#include "dictionary/WordDictionary.h"

#include "dictionary/Trim.h"
#include "state/AppFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

WordDictionary& WordDictionary::shared() {
    // Never destroyed: it outlives every window and task that may still read it at exit.
    static WordDictionary* instance = new WordDictionary(defaultPath());
    return *instance;
}

QString WordDictionary::defaultPath() {
    return AppFiles::supportDirectory() + QStringLiteral("/dictionary.json");
}

WordDictionary::WordDictionary(const QString& path, QObject* parent)
    : QObject(parent), m_path(path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        if (auto decoded = decode(file.readAll())) {
            m_entries = *decoded;
            return;
        }
    }
    file.close();
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        m_fileWritable = !AppFiles::moveAside(path).isEmpty();
    m_entries = seed();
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

    auto existing = std::find_if(m_entries.begin(), m_entries.end(), [&](const DictionaryEntry& e) {
        return e.spoken.compare(trimmedSpoken, Qt::CaseInsensitive) == 0;
    });
    if (existing != m_entries.end()) {
        existing->written = made.written;
        existing->isSnippet = made.isSnippet;
    } else {
        m_entries.append(made);
    }
    commit();
    return true;
}

void WordDictionary::toggleStar(const DictionaryEntry& entry) {
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const DictionaryEntry& e) { return e.id == entry.id; });
    if (found == m_entries.end())
        return;
    found->starred = !found->starred;
    commit();
}

void WordDictionary::remove(const DictionaryEntry& entry) {
    m_entries.removeIf([&](const DictionaryEntry& e) { return e.id == entry.id; });
    commit();
}

QList<DictionaryEntry> WordDictionary::matches(const QString& query) const {
    const QString needle = trimSpacesAndTabs(query);
    QList<DictionaryEntry> shown = DictionaryEntry::sorted(m_entries);
    if (needle.isEmpty())
        return shown;
    shown.removeIf([&](const DictionaryEntry& e) {
        return !e.spoken.contains(needle, Qt::CaseInsensitive) &&
               !e.written.contains(needle, Qt::CaseInsensitive);
    });
    return shown;
}

void WordDictionary::save() {
    if (m_fileWritable)
        AppFiles::save(encode(m_entries), m_path);
}

void WordDictionary::commit() {
    save();
    emit changed();
}
