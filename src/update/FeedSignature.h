#pragma once

#include "download/Result.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace vesk::update {

// A minisign public key: the Ed25519 key and the id that signatures made with its secret half
// carry.
struct PublicKey {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 32> key{};

    // From the base64 line of a minisign .pub file (the line after its comment).
    static download::Result<PublicKey> parse(std::string_view base64Line);
};

// Whether `signatureFile` (the text of a minisign .minisig file) is a valid signature of
// `message` by `key`: the key ids agree, the Ed25519 signature of the message (or, for
// signatures made the usual way, of its BLAKE2b-512 hash) verifies, and so does the signature
// over the trusted comment. Any other text is refused with a reason.
download::Result<void> verifySignature(const PublicKey& key, std::string_view message,
                                       std::string_view signatureFile);

} // namespace vesk::update
