/*
 * Checks a minisign signature file against a public key and a message in memory, with libsodium
 * doing the cryptography. The signature file is split into lines, the signature is decoded and its
 * key id compared, and then two Ed25519 checks follow: one over the message or its hash, one over
 * the signature joined with the trusted comment. Both must pass with the same key. The first step
 * that fails ends the work with an error that says why.
 */
#include "update/FeedSignature.h"

#include <sodium.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vesk::update {

namespace {

using download::Error;

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";

// libsodium has to be started before use. sodium_init() gives 0 the first time and 1 when it was
// already started, so only a negative result is a failure. The outcome is kept, and a failed start
// is not tried again.
bool sodiumReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = ::sodium_init() >= 0; });
    return ready;
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // Base64 decodes to fewer bytes than it has characters, so the text's own length is always
    // room enough; the true length is set afterwards.
    std::vector<std::uint8_t> bytes(text.size());
    std::size_t length = 0;
    // With no characters to ignore and no end pointer, a space, a line end or anything left over
    // makes the decoding fail. Callers therefore strip line ends first.
    if (::sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                            nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// The file's lines without their line ends; a final empty line is dropped.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Empty lines in the middle are kept, so a line's index stays its position in the file.
        result.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return result;
}

Error refused(std::string why) {
    return {Error::Kind::Corrupt, "signature refused: " + std::move(why)};
}

} // namespace

download::Result<PublicKey> PublicKey::parse(std::string_view base64Line) {
    while (!base64Line.empty() &&
           (base64Line.back() == '\n' || base64Line.back() == '\r' || base64Line.back() == ' '))
        base64Line.remove_suffix(1);
    const auto bytes = fromBase64(base64Line);
    // 42 bytes in all: two letters for the algorithm, 8 for the key id and 32 for the key, which
    // the copies below take from offsets 2 and 10.
    if (!bytes || bytes->size() != 2 + 8 + 32 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return Error{Error::Kind::BadArgument, "not a minisign public key"};
    PublicKey key;
    std::copy_n(bytes->begin() + 2, 8, key.id.begin());
    std::copy_n(bytes->begin() + 10, 32, key.key.begin());
    return key;
}

download::Result<void> verifySignature(const PublicKey& key, std::string_view message,
                                       std::string_view signatureFile) {
    if (!sodiumReady())
        return Error{Error::Kind::Other, "the signature library could not start"};
    // Four lines are used: a comment, the signature, the trusted comment and the signature over
    // that comment. Further lines are ignored.
    const auto text = lines(signatureFile);
    if (text.size() < 4 || !text[0].starts_with(kUntrustedPrefix) ||
        !text[2].starts_with(kTrustedPrefix))
        return refused("not a minisign signature file");
    const auto signature = fromBase64(text[1]);
    // 74 bytes: the two algorithm letters, the 8 of the key id, and the 64 of the Ed25519
    // signature that starts at offset 10.
    if (!signature || signature->size() != 2 + 8 + crypto_sign_BYTES)
        return refused("the signature line is malformed");
    const std::uint8_t* algorithm = signature->data();
    // The case of the second letter decides what was signed: "ED" the hash of the message, "Ed"
    // the message itself.
    const bool prehashed = algorithm[0] == 'E' && algorithm[1] == 'D';
    if (!prehashed && !(algorithm[0] == 'E' && algorithm[1] == 'd'))
        return refused("unknown signature algorithm");
    // The id proves nothing by itself; comparing it first gives a wrong key its own reason instead
    // of a general mismatch.
    if (!std::equal(key.id.begin(), key.id.end(), signature->begin() + 2))
        return refused("signed with another key");
    const std::uint8_t* ed25519 = signature->data() + 10;

    bool valid = false;
    if (prehashed) {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
        ::crypto_generichash(hash.data(), hash.size(),
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             nullptr, 0);
        valid =
            ::crypto_sign_verify_detached(ed25519, hash.data(), hash.size(), key.key.data()) == 0;
    } else {
        valid = ::crypto_sign_verify_detached(
                    ed25519, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                    key.key.data()) == 0;
    }
    if (!valid)
        return refused("the file does not match its signature");

    // The trusted comment is signed together with the signature itself.
    const std::string_view comment = text[2].substr(kTrustedPrefix.size());
    const auto global = fromBase64(text[3]);
    if (!global || global->size() != crypto_sign_BYTES)
        return refused("the trusted comment's signature is malformed");
    // The signed bytes are the 64 of the signature followed by the comment without its prefix or
    // line end, so a 20-byte comment makes 84. A trusted comment moved over from another signature
    // fails here.
    std::vector<std::uint8_t> signedComment(ed25519, ed25519 + crypto_sign_BYTES);
    signedComment.insert(signedComment.end(), comment.begin(), comment.end());
    if (::crypto_sign_verify_detached(global->data(), signedComment.data(), signedComment.size(),
                                      key.key.data()) != 0)
        return refused("the trusted comment does not match its signature");
    return {};
}

} // namespace vesk::update
