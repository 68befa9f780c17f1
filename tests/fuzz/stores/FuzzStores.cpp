// Feeds arbitrary bytes to the dictionary and history files. For any bytes: no crash; a file that
// decodes survives loading unchanged and encodes back to the same entries; a file that does not
// decode is moved aside intact before anything is written in its place.
#include "dictionary/WordDictionary.h"
#include "history/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace vesk;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Exactly one file was moved aside, holding `bytes`; it is removed for the next input.
void checkMovedAside(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir dir(folder);
    const QStringList aside = dir.entryList({name + ".corrupt-*"}, QDir::Files);
    check(aside.size() == 1);
    check(readFile(dir.filePath(aside.first())) == bytes);
    dir.remove(aside.first());
}

template <typename Store> void checkRoundTrip(const QByteArray& bytes) {
    const auto decoded = Store::decode(bytes);
    if (!decoded)
        return;
    const QByteArray encoded = QJsonDocument(Store::encode(*decoded)).toJson();
    const auto again = Store::decode(encoded);
    check(again && *again == *decoded);
}

// Saves sync to disk; a folder in memory keeps that from dominating the run.
QTemporaryDir& scratchFolder() {
    static QTemporaryDir folder(QFileInfo("/dev/shm").isWritable()
                                    ? QStringLiteral("/dev/shm/vesk-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/vesk-fuzz-XXXXXX"));
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTemporaryDir& folder = scratchFolder();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    checkRoundTrip<WordDictionary>(bytes);
    checkRoundTrip<HistoryStore>(bytes);
    // Loading from and saving to real files costs a hundred times more than decoding; doing it
    // for a fixed sixteenth of the inputs keeps the run fast and every failure reproducible.
    if (qHash(bytes) % 16 != 0)
        return 0;

    const QString dictionaryPath = folder.filePath("dictionary.json");
    writeFile(dictionaryPath, bytes);
    {
        WordDictionary dictionary(dictionaryPath);
        if (WordDictionary::decode(bytes)) {
            check(readFile(dictionaryPath) == bytes);
        } else {
            checkMovedAside(folder.path(), "dictionary.json", bytes);
            check(dictionary.entries().size() == 2);
        }
    }

    const QString historyPath = folder.filePath("history.json");
    writeFile(historyPath, bytes);
    {
        HistoryStore history(historyPath);
        check(readFile(historyPath) == bytes);
        const bool decodes = HistoryStore::decode(bytes).has_value();
        const qsizetype before = history.items().size();
        history.append("fuzz", vesk::OutputMode::transcribe(), std::nullopt);
        check(history.items().size() == std::min<qsizetype>(before + 1, HistoryStore::capacity));
        if (!decodes)
            checkMovedAside(folder.path(), "history.json", bytes);
        check(HistoryStore::decode(readFile(historyPath)).value_or(QList<HistoryItem>{}) ==
              history.items());
    }
    return 0;
}
