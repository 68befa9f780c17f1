/*
 * Turns a list of entries into a signed JSON feed on the loopback hub, with one package file per
 * entry. publish() adds the packages and builds the feed text, then publishText() signs a
 * temporary copy with the minisign program and puts feed and signature on the hub. Files that
 * cannot be read or written and a failed signing throw std::runtime_error.
 */
#include "fakes/ReleaseServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace vesk {

namespace {

QString keyFile(ReleaseServer::Key key, const char* suffix) {
    return QStringLiteral(VESK_FIXTURES_DIR "/update/%1%2")
        .arg(key == ReleaseServer::Key::test ? "test-key" : "other-key", suffix);
}

std::string readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll().toStdString();
}

} // namespace

std::string ReleaseServer::publicKey(Key key) {
    // The key is the second non-empty line of the .pub file, after its comment line; a file with
    // fewer lines gives an empty string.
    const QStringList lines =
        QString::fromStdString(readAll(keyFile(key, ".pub"))).split('\n', Qt::SkipEmptyParts);
    return lines.value(1).trimmed().toStdString();
}

void ReleaseServer::publish(const std::vector<Entry>& entries, Key key,
                            const std::function<void(std::string&)>& alter) {
    QJsonArray releases;
    for (const Entry& entry : entries) {
        const std::string name = "vesk_" + entry.version + ".deb";
        // Size and hash below still come from entry.bytes when servedBytes is set, so the download
        // can contradict the feed.
        hub_.addFile(name, {entry.servedBytes.value_or(entry.bytes)});
        QJsonObject deb{
            {"url", QString::fromStdString(hub_.endpoint() + "/cdn/" + name)},
            {"size", static_cast<double>(entry.announcedSize.value_or(entry.bytes.size()))},
            {"sha256", QString::fromStdString(
                           entry.announcedSha256.value_or(LoopbackHub::sha256(entry.bytes)))}};
        releases.append(QJsonObject{{"version", QString::fromStdString(entry.version)},
                                    {"date", QString::fromStdString(entry.date)},
                                    {"notes", "Release " + QString::fromStdString(entry.version)},
                                    {"deb", deb}});
    }
    const std::string feed =
        QJsonDocument(QJsonObject{{"releases", releases}}).toJson().toStdString();
    publishText(feed, key);
    // Only the feed is stored again; the signature stays the one made for the unaltered text.
    if (alter) {
        std::string altered = feed;
        alter(altered);
        hub_.addFile("feed.json", {altered});
    }
}

void ReleaseServer::publishText(const std::string& feed, Key key) {
    QTemporaryDir folder;
    const QString feedPath = folder.filePath("feed.json");
    QFile file(feedPath);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(feed.data(), static_cast<qint64>(feed.size())) != qint64(feed.size()))
        throw std::runtime_error("cannot write the feed");
    // Closing flushes buffered text to disk, where minisign, a separate process, reads it.
    file.close();
    QProcess minisign;
    minisign.start("minisign", {"-S", "-s", keyFile(key, ".key"), "-m", feedPath});
    // The wait also returns false when minisign could not be started.
    if (!minisign.waitForFinished(30000) || minisign.exitCode() != 0)
        throw std::runtime_error("minisign could not sign the feed: " +
                                 minisign.readAllStandardError().toStdString());
    hub_.addFile("feed.json", {feed});
    hub_.addFile("feed.json.minisig", {readAll(feedPath + ".minisig")});
}

} // namespace vesk
