/*
 * Wraps one OpenSSL digest context, allocated once and started afresh by reset, so the same object
 * can hash several inputs in turn.
 */
#include "download/Sha256.h"

#include <openssl/evp.h>

#include <new>

namespace vesk::download {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_)
        throw std::bad_alloc();
    reset();
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(context_);
}

void Sha256::reset() {
    EVP_DigestInit_ex(context_, EVP_sha256(), nullptr);
}

void Sha256::update(const void* data, std::size_t size) {
    EVP_DigestUpdate(context_, data, size);
}

std::string Sha256::hexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    // Each byte gives two digits, high half first: 0x3F becomes "3f", so the 32 bytes of a digest
    // give 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0xF]);
    }
    return hex;
}

} // namespace vesk::download
