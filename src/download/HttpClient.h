#pragma once

#include "download/Result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

typedef void CURL;

namespace vesk::download {

// Returns true when the caller wants the work abandoned (the same contract as the encoder's).
using CancelCheck = std::function<bool()>;

struct HttpResponse {
    long status = 0;
    std::map<std::string, std::string> headers; // names in lower case, values trimmed
    std::string redirectUrl;                    // absolute target of a 3xx answer

    // The header's value, or an empty string.
    std::string header(std::string_view lowerCaseName) const;
    bool isRedirect() const { return status >= 300 && status < 400 && !redirectUrl.empty(); }
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// Receives the body of a successful (2xx) answer; the bodies of other answers are dropped.
class HttpBody {
  public:
    virtual ~HttpBody() = default;
    // Called once, with the status and headers, before the first byte (or after an empty body).
    virtual bool begin(const HttpResponse& response) = 0;
    // Returning false aborts the transfer.
    virtual bool write(const char* data, std::size_t size) = 0;
};

// Plain HTTP(S) requests through libcurl that never follow redirects themselves: the caller
// checks every hop (see checkRedirect). A transfer that stalls for a minute is abandoned.
class HttpClient {
  public:
    // `certificateAuthorities`: a PEM file of authorities to trust instead of the system's
    // (empty: the system's).
    explicit HttpClient(CancelCheck cancelled = {}, std::string certificateAuthorities = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // An Error means no complete answer: the connection failed or was cut, the transfer timed
    // out, the caller cancelled (Kind::Cancelled) or the body handler refused.
    Result<HttpResponse> head(const std::string& url);
    // GET, asking for the bytes from `offset` on when it is not 0.
    Result<HttpResponse> get(const std::string& url, std::uint64_t offset, HttpBody& body);

  private:
    Result<HttpResponse> perform(const std::string& url, std::uint64_t offset, HttpBody* body);

    CURL* curl_;
    CancelCheck cancelled_;
    std::string certificateAuthorities_;
};

} // namespace vesk::download
