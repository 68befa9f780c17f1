/*
 * Runs HTTP requests one at a time on a reused libcurl handle and returns status, headers and
 * redirect target. perform sets up the handle and points the callbacks at a Transfer on its stack:
 * onHeader fills the headers, onBody passes a 2xx body to the HttpBody, and onProgress polls for
 * cancellation. The callbacks answer curl with a bare number, so flags in the Transfer tell
 * perform afterwards what happened. Two threads must not use one client at once, since they would
 * share the handle.
 */
#include "download/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <new>

namespace vesk::download {

namespace {

std::once_flag curlInitialised;

// State of one request. begun prevents a second begin on the body, and refused marks a stop by the
// body so that it is not reported as a network failure.
struct Transfer {
    CURL* curl = nullptr;
    HttpResponse response;
    HttpBody* body = nullptr;
    bool begun = false;
    bool refused = false;
    const CancelCheck* cancelled = nullptr;
};

std::string trimmed(std::string_view text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// curl calls this once per header line, status line included. "Content-Length: 42" is stored as
// "content-length" with "42", the line ending trimmed off. A repeated name keeps the last value,
// and the blank closing line has no colon and is passed over.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        transfer.response.headers.clear(); // a new answer (an interim 100 Continue came first)
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string name = trimmed(line.substr(0, colon));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        transfer.response.headers[name] = trimmed(line.substr(colon + 1));
    }
    return size * count;
}

bool begin(Transfer& transfer, long status) {
    transfer.begun = true;
    transfer.response.status = status;
    if (!transfer.body->begin(transfer.response))
        transfer.refused = true;
    return !transfer.refused;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    // Returning the full count drops the bytes yet lets the transfer finish, so the caller still
    // gets the status. Returning 0 for a block with bytes makes curl abort.
    if (!transfer.body || status < 200 || status >= 300)
        return bytes; // an error page or a redirect's body: not the file
    if (!transfer.begun && !begin(transfer, status))
        return 0;
    if (!transfer.body->write(data, bytes)) {
        transfer.refused = true;
        return 0;
    }
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<Transfer*>(user);
    // An empty function is tested first, because calling it would throw. A result of 1 makes curl
    // end with CURLE_ABORTED_BY_CALLBACK.
    return *transfer.cancelled && (*transfer.cancelled)() ? 1 : 0;
}

} // namespace

std::string HttpResponse::header(std::string_view lowerCaseName) const {
    const auto found = headers.find(std::string(lowerCaseName));
    return found == headers.end() ? std::string() : found->second;
}

HttpClient::HttpClient(CancelCheck cancelled, std::string certificateAuthorities)
    : cancelled_(std::move(cancelled)), certificateAuthorities_(std::move(certificateAuthorities)) {
    std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_ = curl_easy_init();
    if (!curl_)
        throw std::bad_alloc();
}

HttpClient::~HttpClient() {
    curl_easy_cleanup(curl_);
}

Result<HttpResponse> HttpClient::head(const std::string& url) {
    return perform(url, 0, nullptr);
}

Result<HttpResponse> HttpClient::get(const std::string& url, std::uint64_t offset, HttpBody& body) {
    return perform(url, offset, &body);
}

Result<HttpResponse> HttpClient::perform(const std::string& url, std::uint64_t offset,
                                         HttpBody* body) {
    Transfer transfer;
    transfer.curl = curl_;
    transfer.body = body;
    transfer.cancelled = &cancelled_;
    char errorText[CURL_ERROR_SIZE] = {};

    // Reset keeps the connection cache, so the hops of one download share connections.
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, "vesk");
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that moves nothing for a minute is cut, and the download retries.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &transfer);
    // Without this curl does not call onProgress, and a cancel would go unnoticed.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, &transfer);
    if (!certificateAuthorities_.empty())
        curl_easy_setopt(curl_, CURLOPT_CAINFO, certificateAuthorities_.c_str());
    if (!body)
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    // An offset of 1000 asks for "1000-", from byte 1000 to the end; at 0 no range is sent.
    const std::string range = std::to_string(offset) + "-";
    if (offset > 0)
        curl_easy_setopt(curl_, CURLOPT_RANGE, range.c_str());

    const CURLcode code = curl_easy_perform(curl_);
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return Error{Error::Kind::Cancelled, "download cancelled"};
    if (transfer.refused)
        return Error{Error::Kind::Other, "transfer stopped"};
    if (code != CURLE_OK) {
        const std::string detail = errorText[0] ? errorText : curl_easy_strerror(code);
        return Error{Error::Kind::Other, url + ": " + detail};
    }
    // onBody stores the status only when it begins a 2xx body, so it is read here for the other
    // answers.
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    char* redirect = nullptr;
    if (curl_easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect)
        transfer.response.redirectUrl = redirect;
    // An empty 2xx body may never reach onBody, so its begin happens here.
    if (body && !transfer.begun && transfer.response.isSuccess() &&
        !begin(transfer, transfer.response.status))
        return Error{Error::Kind::Other, "transfer stopped"};
    return transfer.response;
}

} // namespace vesk::download
