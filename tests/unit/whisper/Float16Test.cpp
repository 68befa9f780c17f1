/*
 * Tests conversion between 32-bit floats and 16-bit halves. The scalar functions are first pinned
 * to known bit patterns and rounding cases. They then serve as the yardstick for the row
 * functions, over every possible half and a wide spread of random floats.
 */
#include "whisper/Float16.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace vesk::whisper;

TEST(Float16, KnownValuesBothWays) {
    struct Case {
        uint16_t half;
        float value;
    };
    const Case cases[] = {
        {0x0000, 0.0f},
        {0x8000, -0.0f},
        {0x3c00, 1.0f},
        {0xc000, -2.0f},
        {0x3555, 0.333251953125f},
        {0x7bff, 65504.0f},
        {0x0400, 6.103515625e-05f},       // smallest normal
        {0x0001, 5.960464477539063e-08f}, // smallest subnormal
        {0x03ff, 6.097555160522461e-05f}, // largest subnormal
        {0x7c00, std::numeric_limits<float>::infinity()},
        {0xfc00, -std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) {
        // Bits are compared because 0.0f == -0.0f would hide a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(halfToFloat(c.half)), std::bit_cast<uint32_t>(c.value))
            << std::hex << c.half;
        EXPECT_EQ(floatToHalf(c.value), c.half) << c.value;
    }
    EXPECT_TRUE(std::isnan(halfToFloat(0x7e00)));
    EXPECT_TRUE(std::isnan(halfToFloat(floatToHalf(std::nanf("")))));
}

TEST(Float16, RoundsToNearestEvenAndSaturatesToInfinity) {
    // Halves near 1 are 1/1024 apart, so 1/2048 is exactly midway between two of them.
    EXPECT_EQ(floatToHalf(1.0f + 1.0f / 2048), 0x3c00); // halfway, even stays
    EXPECT_EQ(floatToHalf(1.0f + 3.0f / 2048), 0x3c02); // halfway, odd rounds up
    EXPECT_EQ(floatToHalf(1.0f + 1.5f / 2048), 0x3c01); // above halfway
    // The largest half is 65504 and the spacing there is 32, so 65520 is the midpoint, and the tie
    // goes to infinity.
    EXPECT_EQ(floatToHalf(65520.0f), 0x7c00);           // rounds past the largest half
    EXPECT_EQ(floatToHalf(1e6f), 0x7c00);
    EXPECT_EQ(floatToHalf(-1e-9f), 0x8000);                   // underflow keeps the sign
    EXPECT_EQ(floatToHalf(2.98023223876953125e-08f), 0x0000); // half the smallest subnormal: even
    EXPECT_EQ(floatToHalf(8.940696716308594e-08f), 0x0002);   // 1.5 subnormals: to even
}

TEST(Float16, RowFormsMatchScalarForEveryHalfAndRandomFloats) {
    std::vector<uint16_t> halves(65536);
    for (size_t i = 0; i < halves.size(); ++i)
        halves[i] = uint16_t(i);
    std::vector<float> floats(halves.size());
    halfToFloatRow(halves.data(), floats.data(), halves.size());
    for (size_t i = 0; i < halves.size(); ++i) {
        const float expected = halfToFloat(halves[i]);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(floats[i])) << i;
        else
            ASSERT_EQ(std::bit_cast<uint32_t>(floats[i]), std::bit_cast<uint32_t>(expected)) << i;
    }

    std::mt19937 random(5);
    // 4099 is 4096 + 3, so vectors of 4, 8 or 16 values leave three over.
    std::vector<float> values(4099); // not a multiple of the vector width
    for (float& v : values) { // exponents from below the subnormals to beyond the largest half
        const uint32_t bits = uint32_t(random());
        // The biased exponent runs from 97 to 144, that is from 2^-30 to 2^17.
        const uint32_t exponent = 97 + bits % 48;
        // The sign and fraction bits stay random; only the exponent field is replaced.
        v = std::bit_cast<float>((bits & 0x807fffffu) | exponent << 23);
    }
    // Just under the midpoint 65520, so it must round down to 65504 rather than to infinity.
    values[0] = 65519.99f;
    // Less than half the smallest subnormal, so it becomes zero.
    values[1] = 1e-8f;
    std::vector<uint16_t> converted(values.size());
    floatToHalfRow(values.data(), converted.data(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]))
            continue;
        ASSERT_EQ(converted[i], floatToHalf(values[i])) << values[i];
    }
}
