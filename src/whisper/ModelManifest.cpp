/*
 * Turns a manifest into JSON text and puts it on disk in the order write, fsync, rename, folder
 * sync, so the final name appears only after the bytes are flushed. write() takes its text from
 * toJson(), which passes each string field through jsonString(). utcTimestamp() makes text in the
 * form the date field holds.
 */
#include "whisper/ModelManifest.h"

#include "download/FileSync.h"
#include "whisper/ModelLayout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace vesk::whisper {

namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace

std::string ModelManifest::toJson() const {
    // Keys sorted and one per line, like the app's other JSON files.
    return "{\n    \"commit\": " + jsonString(commit) + ",\n    \"date\": " + jsonString(date) +
           ",\n    \"name\": " + jsonString(name) +
           ",\n    \"repository\": " + jsonString(repository) +
           ",\n    \"sha256\": " + jsonString(sha256) + ",\n    \"size\": " + std::to_string(size) +
           "\n}\n";
}

std::string ModelManifest::write(const std::filesystem::path& folder) const {
    const std::filesystem::path target = folder / kManifestName;
    // Not ending in ".json": a half-written temporary never makes the folder look installed.
    const std::filesystem::path temporary = folder / (std::string(kManifestName) + ".tmp");
    const std::string text = toJson();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot write " + temporary.string() + ": " + std::strerror(errno);
    // A short write counts as a failure, and fsync is then skipped.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int writeError = errno;
    const bool synced = written && ::fsync(fd) == 0;
    ::close(fd);
    // Evaluated left to right: the rename runs only after a complete, synced write, and replaces
    // an existing manifest in one step.
    if (!written || !synced || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = written && synced ? errno : writeError;
        ::unlink(temporary.c_str());
        return "cannot write " + target.string() + ": " + std::strerror(error);
    }
    download::syncFolder(folder);
    return {};
}

std::string utcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace vesk::whisper
