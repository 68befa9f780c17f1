/*
 * Decides from the text of an address alone whether it may be fetched; no name is looked up and
 * nothing is connected. Both checks take scheme and host from curl's own URL parser, and both
 * return the reason for a refusal, so an empty string means yes. checkRedirect adds to checkUrl a
 * rule that needs both ends of the hop.
 */
#include "download/SecureUrl.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace vesk::download {

namespace {

struct UrlParts {
    std::string scheme; // lower case
    std::string host;
};

// Nothing when curl cannot parse the address.
bool parse(std::string_view url, UrlParts& parts) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle)
        return false;
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return false;
    auto part = [&](CURLUPart which, std::string& out) {
        // curl allocates the part, so it is copied and then released with curl_free.
        char* value = nullptr;
        if (curl_url_get(handle.get(), which, &value, 0) != CURLUE_OK)
            return false;
        out = value;
        curl_free(value);
        return true;
    };
    if (!part(CURLUPART_SCHEME, parts.scheme) || !part(CURLUPART_HOST, parts.host))
        return false;
    std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return true;
}

std::string quoted(std::string_view url) {
    return "\"" + std::string(url) + "\"";
}

} // namespace

bool isLoopbackHost(std::string_view host) {
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "localhost" || lower == "[::1]" || lower == "::1")
        return true;
    in_addr address{};
    if (inet_pton(AF_INET, lower.c_str(), &address) != 1)
        return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

std::string checkUrl(std::string_view url) {
    UrlParts parts;
    if (!parse(url, parts))
        return quoted(url) + " is not a valid address";
    if (parts.scheme == "https")
        return {};
    if (parts.scheme == "http") {
        if (isLoopbackHost(parts.host))
            return {};
        return "refusing plain http to " + parts.host + ": downloads use https only";
    }
    return quoted(url) + " is neither https nor http";
}

std::string checkRedirect(std::string_view from, std::string_view to) {
    if (std::string why = checkUrl(to); !why.empty())
        return "redirect refused: " + why;
    // checkUrl accepts plain http to localhost, so a hop there from https is caught only here. A
    // transfer that began on loopback http may go on over either scheme.
    UrlParts source, target;
    if (parse(from, source) && parse(to, target) && source.scheme == "https" &&
        target.scheme != "https")
        return "redirect refused: " + quoted(to) +
               " would continue an https download over plain http";
    return {};
}

} // namespace vesk::download
