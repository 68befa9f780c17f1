/*
 * Two tables pin down which download addresses are accepted, first on their own through checkUrl
 * and then as a step from one address to the next through checkRedirect. Both return a value that
 * is empty on acceptance and otherwise holds something to print, so the rows compare empty() with
 * the expected verdict.
 */
#include "download/SecureUrl.h"

#include <gtest/gtest.h>

#include <utility>

using namespace vesk::download;

TEST(SecureUrl, HttpsEverywhereAndPlainHttpOnlyOnThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-base.bin", true},
        {"https://cdn-lfs.example.org/x?sig=1", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.200.3.4/x", true},
        {"http://localhost:1234/x", true},
        {"http://[::1]:8080/x", true},
        {"http://huggingface.co/x", false},
        {"http://128.0.0.1/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://localhost.example.com/x", false},
        {"http://[::2]/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"not an address", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(checkUrl(url).empty(), allowed) << url << ": " << checkUrl(url);
}

TEST(SecureUrl, RedirectsNeverStepDownFromHttps) {
    struct Case {
        const char* from;
        const char* to;
        bool followed;
    };
    // The https to http step on localhost is refused although plain http to localhost passes
    // checkUrl, so a redirect check cannot look at the target alone.
    const Case cases[] = {
        {"https://huggingface.co/a", "https://cdn.example.org/b", true},
        {"https://huggingface.co/a", "http://cdn.example.org/b", false},
        {"https://localhost/a", "http://localhost/b", false},
        {"http://127.0.0.1:1/a", "http://127.0.0.1:2/b", true},
        {"http://127.0.0.1:1/a", "https://cdn.example.org/b", true},
        {"http://127.0.0.1:1/a", "http://cdn.example.org/b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkRedirect(c.from, c.to).empty(), c.followed) << c.from << " -> " << c.to;
}
