#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace vesk {

// A model hub on 127.0.0.1 that answers like the real one: the address of a file of
// ggerganov/whisper.cpp ("/ggerganov/whisper.cpp/resolve/main/<file>") redirects to a storage
// address ("/cdn/<file>") with X-Linked-Size, X-Linked-Etag and X-Repo-Commit on the redirect;
// the storage serves the bytes with range requests. Every knob below is there to misbehave
// the way real networks and servers do. Serves one connection at a time on its own thread.
class LoopbackHub {
  public:
    struct File {
        std::string bytes;
        // What the hub announces; absent: the truth. An empty string leaves the header out.
        std::optional<std::string> linkedSize;
        std::optional<std::string> linkedEtag;
        std::string commit = "5359861c739e955e79d9a303bcbc70fb988958b1";
    };
    struct Behaviour {
        // false: the resolve address serves the bytes itself, with Content-Length and ETag only.
        bool redirect = true;
        // Replaces the redirect's target (the storage address on this server).
        std::string redirectTo;
        // The next `cutTransfers` transfers of file bytes stop after `cutAfter` bytes.
        int cutTransfers = 0;
        std::size_t cutAfter = 0;
        // Answers range requests with the whole file (200).
        bool ignoreRanges = false;
    };
    struct Request {
        std::string method;
        std::string path;
        std::string range; // the Range header, empty when none
    };

    // With `tls`, the hub speaks https with a certificate for 127.0.0.1 made for this run; a
    // client trusts it through certificateFile().
    explicit LoopbackHub(bool tls = false);
    ~LoopbackHub();
    LoopbackHub(const LoopbackHub&) = delete;
    LoopbackHub& operator=(const LoopbackHub&) = delete;

    // "http://127.0.0.1:<port>" ("https://" with TLS)
    std::string endpoint() const;
    // The PEM certificate of a TLS hub.
    std::string certificateFile() const { return certificateFile_; }
    void addFile(const std::string& name, File file);
    void setBehaviour(const Behaviour& behaviour);
    std::vector<Request> requests() const;
    void clearRequests();

    static std::string sha256(const std::string& bytes);

  private:
    class Connection;
    void serve();
    void answer(Connection& connection);
    void makeCertificate();

    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    ssl_ctx_st* tls_ = nullptr;
    std::string certificateFile_;
    mutable std::mutex lock_;
    struct Stored {
        File file;
        std::string sha256; // of the bytes, computed once
    };
    std::map<std::string, std::shared_ptr<const Stored>> files_;
    Behaviour behaviour_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace vesk
