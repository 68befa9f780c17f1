#include "whisper/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace vesk::whisper;

// The vector forms handle 8 values at a time and the rest one by one: each case puts what
// matters in the vector part, in the remainder, and on ties between them.
TEST(VectorMath, IndexOfMaxIsTheFirstOfTheLargest) {
    struct Case {
        int n;
        std::vector<int> largest; // positions holding the largest value
    };
    const Case cases[] = {{1, {0}},       {7, {6}},      {8, {3}},         {19, {17}},
                          {19, {2, 9}},   {19, {18, 5}}, {51865, {51864}}, {51865, {40000, 12}},
                          {24, {23, 16}}, {16, {13, 10}}};
    for (const Case& c : cases) {
        std::vector<float> x(static_cast<std::size_t>(c.n));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(static_cast<float>(i)) - 2.0f;
        for (int p : c.largest)
            x[static_cast<std::size_t>(p)] = 5.0f;
        EXPECT_EQ(indexOfMax(x.data(), c.n), std::max_element(x.begin(), x.end()) - x.begin())
            << "n " << c.n << ", largest at " << c.largest.front() << " and " << c.largest.back();
    }
    const float forbidden[] = {-INFINITY, -INFINITY, -INFINITY};
    EXPECT_EQ(indexOfMax(forbidden, 3), 0);
    EXPECT_EQ(indexOfMax(forbidden, 0), 0);
}

TEST(VectorMath, AllFiniteFindsAnInfinityOrNaNAnywhere) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    for (const int n : {5, 16, 21}) {
        std::vector<float> x(static_cast<std::size_t>(n), 1.5f);
        EXPECT_TRUE(allFinite(x.data(), n)) << n;
        for (const float bad : {kInf, -kInf, kNaN}) {
            for (const int at : {0, n - 1}) {
                std::vector<float> y = x;
                y[static_cast<std::size_t>(at)] = bad;
                EXPECT_FALSE(allFinite(y.data(), n)) << "n " << n << " at " << at;
            }
        }
    }
}
