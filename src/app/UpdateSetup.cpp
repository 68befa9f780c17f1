/*
 * Works out where updates come from, which key they are checked with and where downloaded packages
 * go. The key is parsed here, so a malformed one is reported before a source is handed out.
 */
#include "app/UpdateSetup.h"

#include <QDir>
#include <QStandardPaths>

namespace vesk::UpdateSetup {

download::Result<update::UpdateSource> source() {
    update::UpdateSource source;
    const QByteArray feed = qgetenv("VESK_UPDATE_FEED");
    // qgetenv gives an empty array for an unset variable too, so VESK_UPDATE_FEED set to nothing
    // also means the compiled-in feed.
    source.feedUrl = feed.isEmpty() ? std::string(VESK_UPDATE_FEED_URL) : feed.toStdString();
    std::string key = VESK_RELEASE_PUBLIC_KEY;
#ifdef VESK_UPDATE_TEST_KEYS
    // Only a build with the tests may trust another key: a released Vesk ignores the variable.
    if (const QByteArray testKey = qgetenv("VESK_UPDATE_PUBLIC_KEY"); !testKey.isEmpty())
        key = testKey.toStdString();
#endif
    auto parsed = update::PublicKey::parse(key);
    if (!parsed)
        return download::Error{download::Error::Kind::BadArgument,
                               "the update key is not a minisign public key"};
    source.key = parsed.value();
    return source;
}

std::filesystem::path packageFolder() {
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Without a cache location from Qt, the folder becomes .cache/Vesk/updates in the user's home.
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return std::filesystem::path((cache + QStringLiteral("/Vesk/updates")).toStdString());
}

} // namespace vesk::UpdateSetup
