/*
 * Checks the table of model names behind recommendedModels and downloadSizeMb. The tests compare
 * sizes with each other instead of pinning exact megabytes, and tie the two functions together by
 * asking for the size of each supported name.
 */
#include "whisper/ModelCatalog.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace vesk::whisper;

namespace {
bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}
} // namespace

TEST(ModelCatalog, SupportedListAndMemoryBasedDisabledList) {
    // A memory size of 0 disables nothing, which gives the tests the full list to look names up
    // in.
    const RecommendedModels all = recommendedModels(0);
    EXPECT_EQ(all.defaultModel, "ggml-base");
    EXPECT_TRUE(contains(all.supported, all.defaultModel));
    for (const char* name :
         {"ggml-tiny", "ggml-tiny.en-q5_1", "ggml-base.en", "ggml-small-q8_0", "ggml-medium.en",
          "ggml-medium-q8_0", "ggml-large-v3-turbo", "ggml-large-v3-turbo-q8_0"}) {
        EXPECT_TRUE(contains(all.supported, name)) << name;
    }
    // Copies that are not published are not offered.
    EXPECT_FALSE(contains(all.supported, "ggml-medium-q5_1"));
    EXPECT_FALSE(contains(all.supported, "ggml-large-v3-turbo.en"));
    EXPECT_TRUE(all.disabled.empty());

    // The argument is in bytes, and the ull suffix matters because 2 << 30 does not fit in a
    // 32-bit int. Disabling goes by the size of the copy, not by the family alone: even the q8_0
    // copy of medium is over budget here, while unquantized small still fits.
    const RecommendedModels small = recommendedModels(2ull << 30); // 2 GB: 1 GB budget
    EXPECT_TRUE(contains(small.disabled, "ggml-medium"));
    EXPECT_TRUE(contains(small.disabled, "ggml-large-v3-turbo"));
    EXPECT_TRUE(contains(small.disabled, "ggml-medium-q8_0"));
    EXPECT_FALSE(contains(small.disabled, "ggml-base"));
    EXPECT_FALSE(contains(small.disabled, "ggml-small"));
}

TEST(ModelCatalog, DownloadSizeFollowsTheWeightsOfEachCopy) {
    const int base = downloadSizeMb("ggml-base");
    EXPECT_GT(base, 100);
    EXPECT_EQ(downloadSizeMb("ggml-base.en"), base);
    EXPECT_LT(downloadSizeMb("ggml-base-q5_1"), downloadSizeMb("ggml-base-q8_0"));
    EXPECT_LT(downloadSizeMb("ggml-base-q8_0"), base);
    EXPECT_GT(downloadSizeMb("ggml-large-v3-turbo"), downloadSizeMb("ggml-medium-q8_0"));
    // Every offered model has a size; a name the engine does not know has none.
    for (const std::string& name : recommendedModels(0).supported)
        EXPECT_GT(downloadSizeMb(name), 0) << name;
    EXPECT_EQ(downloadSizeMb("ggml-huge"), 0);
    EXPECT_EQ(downloadSizeMb(""), 0);
}
