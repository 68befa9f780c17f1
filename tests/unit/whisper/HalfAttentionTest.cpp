#include "whisper/Attention.h"
#include "whisper/Float16.h"
#include "whisper/ThreadPool.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace vesk::whisper;

// The decoder keeps its cross-attention keys and values as halves. Attention over them must
// agree with attention over the same values as floats: one query (the step's vector kernels)
// and a batch of queries (the matrix-product path, which widens a head at a time).
TEST(HalfAttention, AgreesWithTheSameValuesAsFloats) {
    constexpr int64_t d = 128, keys = 37; // two heads; a key count that leaves a remainder of 4
    std::mt19937 random(7);
    std::normal_distribution<float> normal;
    std::vector<float> k(static_cast<std::size_t>(d * keys)), v(k.size());
    for (float& x : k)
        x = normal(random);
    for (float& x : v)
        x = normal(random);
    // Rounded to halves first, so both sides see the same numbers.
    std::vector<uint16_t> kHalf(k.size()), vHalf(v.size());
    floatToHalfRow(k.data(), kHalf.data(), k.size());
    floatToHalfRow(v.data(), vHalf.data(), v.size());
    halfToFloatRow(kHalf.data(), k.data(), k.size());
    halfToFloatRow(vHalf.data(), v.data(), v.size());

    ThreadPool pool(2);
    for (const int64_t queries : {int64_t{1}, int64_t{16}}) {
        SCOPED_TRACE(queries);
        std::vector<float> q(static_cast<std::size_t>(queries * d));
        for (float& x : q)
            x = normal(random);
        std::vector<float> expected(q.size()), actual(q.size());
        attend(q.data(), queries, HeadRows::headMajor(k.data(), keys),
               HeadRows::headMajor(v.data(), keys), keys, d, false, expected.data(), pool);
        attend(q.data(), queries, HalfHeadRows::headMajor(kHalf.data(), keys),
               HalfHeadRows::headMajor(vHalf.data(), keys), keys, d, false, actual.data(), pool);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(actual[i], expected[i], 1e-5f * (1.0f + std::abs(expected[i]))) << i;
    }
}
