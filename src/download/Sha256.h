#pragma once

#include <cstddef>
#include <string>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace vesk::download {

// Incremental SHA-256 (OpenSSL), so a download is checked as its bytes arrive.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void reset();
    void update(const void* data, std::size_t size);
    // Lower-case hex of everything given since the last reset. Ends this round: reset before
    // updating again.
    std::string hexDigest();

  private:
    EVP_MD_CTX* context_;
};

} // namespace vesk::download
