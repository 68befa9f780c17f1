#include "whisper/RowKernels.h"
#include "whisper/Float16.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace vesk::whisper;

namespace {

// `rows` rows of n values in the stored layout of `type`, random.
std::vector<std::byte> randomRows(TensorType type, int rows, int n, std::mt19937& random) {
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<std::byte> bytes;
    auto append = [&](const void* data, std::size_t size) {
        const auto* p = static_cast<const std::byte*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    for (int r = 0; r < rows; ++r) {
        if (type == TensorType::F16) {
            for (int i = 0; i < n; ++i) {
                const uint16_t half = floatToHalf(uniform(random));
                append(&half, 2);
            }
        } else { // q8_0: a half scale, then 32 signed bytes
            for (int block = 0; block < n / 32; ++block) {
                const uint16_t scale = floatToHalf(0.01f + 0.02f * std::abs(uniform(random)));
                append(&scale, 2);
                for (int i = 0; i < 32; ++i) {
                    const auto q = static_cast<int8_t>(std::lround(127.0f * uniform(random)));
                    append(&q, 1);
                }
            }
        }
    }
    return bytes;
}

} // namespace

// The fast kernels against the row converted to floats and summed in double: f16 rows multiply
// x as it is; q8_0 rows meet x rounded to 16 bits per block of 32.
TEST(RowKernels, DotsAgreeWithTheRowAsFloats) {
    struct Case {
        TensorType type;
        int n;
        double tolerance; // of the sum of |w x|
    };
    const Case cases[] = {{TensorType::F16, 40, 1e-6},
                          {TensorType::F16, 384, 1e-6},
                          {TensorType::Q8_0, 32, 1e-4},
                          {TensorType::Q8_0, 384, 1e-4},
                          {TensorType::Q8_0, 1536, 1e-4}};
    std::mt19937 random(3);
    std::normal_distribution<float> normal;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        constexpr int kRows = 7;
        const std::vector<std::byte> rows = randomRows(c.type, kRows, c.n, random);
        const uint64_t rowBytes = rows.size() / kRows;
        std::vector<float> x(static_cast<std::size_t>(c.n));
        for (float& v : x)
            v = normal(random);
        x[1] *= 50.0f; // a block with one large value: the rest of it keeps fewer bits
        std::vector<float> out(kRows);
        rowDots(c.type, rows.data(), rowBytes, kRows, x.data(), c.n, out.data());
        std::vector<float> w(static_cast<std::size_t>(c.n));
        for (int r = 0; r < kRows; ++r) {
            rowToFloat(c.type, rows.data() + r * rowBytes, w.data(), c.n);
            double exact = 0, magnitude = 0;
            for (int i = 0; i < c.n; ++i) {
                exact += double(w[i]) * x[i];
                magnitude += std::abs(double(w[i]) * x[i]);
            }
            EXPECT_NEAR(out[r], exact, c.tolerance * magnitude) << "row " << r;
        }
    }
}

// A NaN or an infinity in x must come out of the product, for the decoder's check of the
// logits to see it: rounding x to integers must not turn it into a number.
TEST(RowKernels, ANonFiniteInputGivesANonFiniteDot) {
    std::mt19937 random(5);
    for (const TensorType type : {TensorType::F16, TensorType::Q8_0}) {
        const std::vector<std::byte> row = randomRows(type, 1, 64, random);
        for (const float bad :
             {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
            for (const int at : {0, 37}) {
                std::vector<float> x(64, 0.5f);
                x[static_cast<std::size_t>(at)] = bad;
                float out = 0;
                rowDots(type, row.data(), row.size(), 1, x.data(), 64, &out);
                EXPECT_FALSE(std::isfinite(out))
                    << "type " << static_cast<int>(type) << ", " << bad << " at " << at;
            }
        }
    }
}
