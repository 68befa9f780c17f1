/*
 * Checks how download addresses, checksums and local folders for models are derived from plain
 * strings. The endpoint test changes the process environment, so it clears the variable before and
 * after its work.
 */
#include "whisper/HubUrl.h"
#include "whisper/ModelDownload.h"
#include "whisper/ModelLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vesk::whisper;

TEST(HubUrl, EndpointFromTheEnvironment) {
    ::unsetenv("HF_ENDPOINT");
    EXPECT_EQ(hubEndpoint(), "https://huggingface.co");
    ::setenv("HF_ENDPOINT", "https://mirror.example.org/", 1);
    // The trailing slash is dropped, so the joined address below has no double slash.
    EXPECT_EQ(hubEndpoint(), "https://mirror.example.org");
    EXPECT_EQ(resolveUrl(hubEndpoint(), modelRepository(), "ggml-base.bin"),
              "https://mirror.example.org/ggerganov/whisper.cpp/resolve/main/ggml-base.bin");
    ::unsetenv("HF_ENDPOINT");
}

TEST(HubUrl, ChecksumFromAnEtag) {
    // A SHA-256 is 64 hex digits. Quotes and the weak prefix are stripped and capitals lowered;
    // anything else gives an empty string.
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
    // The name becomes the last path component, as modelFolder shows below, so separators and
    // leading dots are refused.
    for (const char* name : {"", ".", "..", ".hidden", "../x", "a/b", "a b", "a\\b", "é", "a\n"})
        EXPECT_FALSE(isValidModelName(name)) << name;
    EXPECT_EQ(modelFolder("/data/Vesk", "ggml-base"),
              "/data/Vesk/models/ggerganov/whisper.cpp/ggml-base");
}
