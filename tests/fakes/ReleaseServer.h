#pragma once

#include "fakes/LoopbackHub.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// A release feed and its packages on the loopback hub's storage ("/cdn/feed.json" and its
// ".minisig", "/cdn/vesk_<version>.deb"), signed with a throwaway key from the fixtures by the
// real minisign, as scripts/release signs a real feed.
class ReleaseServer {
  public:
    enum class Key { test, other };
    struct Entry {
        std::string version;
        std::string date = "2026-12-20";
        // The package's bytes; the feed announces their size and SHA-256 unless told otherwise.
        std::string bytes = std::string(50'000, 'd');
        std::optional<std::uint64_t> announcedSize;
        std::optional<std::string> announcedSha256;
        // The bytes served, when they differ from what the feed describes.
        std::optional<std::string> servedBytes;
    };

    std::string feedUrl() const { return hub_.endpoint() + "/cdn/feed.json"; }
    // The base64 line of a key's .pub file.
    static std::string publicKey(Key key = Key::test);

    // Publishes a feed of `entries` signed with `key`; `alter` changes the feed after signing.
    void publish(const std::vector<Entry>& entries, Key key = Key::test,
                 const std::function<void(std::string& feed)>& alter = {});
    // Publishes this text as the feed, signed.
    void publishText(const std::string& feed, Key key = Key::test);

    LoopbackHub& hub() { return hub_; }

  private:
    LoopbackHub hub_;
};

} // namespace vesk
