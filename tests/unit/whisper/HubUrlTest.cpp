#include "whisper/HubUrl.h"
#include "whisper/ModelDownload.h"
#include "whisper/ModelLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vesk::whisper;

TEST(HubUrl, HttpsEverywhereAndPlainHttpOnlyOnThisMachine) {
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

TEST(HubUrl, RedirectsNeverStepDownFromHttps) {
    struct Case {
        const char* from;
        const char* to;
        bool followed;
    };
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

TEST(HubUrl, EndpointFromTheEnvironment) {
    ::unsetenv("HF_ENDPOINT");
    EXPECT_EQ(hubEndpoint(), "https://huggingface.co");
    ::setenv("HF_ENDPOINT", "https://mirror.example.org/", 1);
    EXPECT_EQ(hubEndpoint(), "https://mirror.example.org");
    EXPECT_EQ(resolveUrl(hubEndpoint(), modelRepository(), "ggml-base.bin"),
              "https://mirror.example.org/ggerganov/whisper.cpp/resolve/main/ggml-base.bin");
    ::unsetenv("HF_ENDPOINT");
}

TEST(HubUrl, ChecksumFromAnEtag) {
    const std::string sha(64, 'a');
    const std::pair<std::string, std::string> cases[] = {
        {"\"" + sha + "\"", sha},
        {"W/\"" + sha + "\"", sha},
        {"\"" + std::string(64, 'A') + "\"", sha},
        {sha, sha},
        {"\"" + std::string(40, 'a') + "\"", ""}, // a git blob id, not a SHA-256
        {"\"" + std::string(63, 'a') + "g\"", ""},
        {"", ""},
    };
    for (const auto& [etag, expected] : cases)
        EXPECT_EQ(sha256FromEtag(etag), expected) << etag;
}

TEST(ModelLayout, ModelNames) {
    for (const char* name : {"ggml-base", "ggml-tiny.en-q5_1", "ggml-large-v3-turbo", "a"})
        EXPECT_TRUE(isValidModelName(name)) << name;
    for (const char* name : {"", ".", "..", ".hidden", "../x", "a/b", "a b", "a\\b", "é", "a\n"})
        EXPECT_FALSE(isValidModelName(name)) << name;
    EXPECT_EQ(modelFolder("/data/Vesk", "ggml-base"),
              "/data/Vesk/models/ggerganov/whisper.cpp/ggml-base");
}
