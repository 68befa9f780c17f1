/*
 * Checks the conversion of stored tensor data to floats in three independent ways. Blocks
 * assembled by hand are compared with the arithmetic for each type, tensors from generated model
 * files with reference arrays, and the fast routine with the portable one on random bytes. Source
 * data often starts at an odd address, so the routines cannot count on alignment. Comparisons are
 * exact throughout, apart from NaN, where only being NaN counts.
 */
#include "whisper/Dequantize.h"
#include "Fixtures.h"
#include "whisper/Float16.h"
#include "whisper/ModelFile.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace vesk::whisper;

namespace {

void putHalf(std::vector<uint8_t>& out, float v) {
    // The low byte goes first, as the block layouts here store their scale and offset.
    const uint16_t h = floatToHalf(v);
    out.push_back(uint8_t(h & 0xff));
    out.push_back(uint8_t(h >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Quants q[0..31] as 16 bytes: value j in the low nibble of byte j, value j+16 in the high one.
void putNibbles(std::vector<uint8_t>& out, const int* q) {
    // The mask keeps four bits, so a 5-bit quant loses its top bit here and fifthBits has to carry
    // it. For example 21 is stored as nibble 5 plus a set bit.
    for (int j = 0; j < 16; ++j)
        out.push_back(uint8_t((q[j] & 0x0f) | (q[j + 16] & 0x0f) << 4));
}

uint32_t fifthBits(const int* q) {
    uint32_t bits = 0;
    // Bit j belongs to value j, unlike the nibbles, where values j and j + 16 share a byte.
    for (int j = 0; j < 32; ++j)
        bits |= uint32_t((q[j] >> 4) & 1) << j;
    return bits;
}

} // namespace

// One block per type, built byte by byte, against the formula for each value.
TEST(Dequantize, EveryBlockTypeFollowsItsFormula) {
    int q4[32], q5[32], q8[32];
    for (int j = 0; j < 32; ++j) {
        q4[j] = (j * 7 + 3) % 16; // every nibble value, in a scrambled order
        // 13 and 32 share no factor, so each 5-bit value occurs exactly once.
        q5[j] = (j * 13 + 5) % 32;
        // The range is -127 to 127; j = 0 gives -127 and j = 7 gives 259 % 255 - 127 = -123.
        q8[j] = (j * 37) % 255 - 127;
    }
    const float d = 0.375f, m = -1.25f; // exact in f16

    struct Case {
        TensorType type;
        std::vector<uint8_t> block;
        // A plain function pointer is enough because the lambdas capture nothing. Each receives
        // all three quant arrays and reads only the one its type uses.
        float (*value)(int j, const int* q4, const int* q5, const int* q8, float d, float m);
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b;
        putHalf(b, d);
        putNibbles(b, q4);
        cases.push_back(
            {TensorType::Q4_0, b, [](int j, const int* q, const int*, const int*, float d, float) {
                 // Nibbles are centred on 8: the first quant is 3, giving (3 - 8) * 0.375 =
                 // -1.875.
                 return float(q[j] - 8) * d;
             }});
    }
    {
        std::vector<uint8_t> b;
        putHalf(b, d);
        putHalf(b, m);
        putNibbles(b, q4);
        cases.push_back({TensorType::Q4_1, b,
                         [](int j, const int* q, const int*, const int*, float d, float m) {
                             // Here the offset replaces the centring: 3 * 0.375 - 1.25 = -0.125.
                             return float(q[j]) * d + m;
                         }});
    }
    {
        std::vector<uint8_t> b;
        putHalf(b, d);
        putU32(b, fifthBits(q5));
        putNibbles(b, q5);
        cases.push_back(
            {TensorType::Q5_0, b, [](int j, const int*, const int* q, const int*, float d, float) {
                 // Five bits are centred on 16: the first quant is 5, giving -11 * 0.375 = -4.125.
                 return float(q[j] - 16) * d;
             }});
    }
    {
        std::vector<uint8_t> b;
        putHalf(b, d);
        putHalf(b, m);
        putU32(b, fifthBits(q5));
        putNibbles(b, q5);
        cases.push_back({TensorType::Q5_1, b,
                         [](int j, const int*, const int* q, const int*, float d, float m) {
                             // The second quant is 18, so its value is 18 * 0.375 - 1.25 = 5.5,
                             // which needs the fifth bit to come out right.
                             return float(q[j]) * d + m;
                         }});
    }
    {
        std::vector<uint8_t> b;
        putHalf(b, d);
        for (int j = 0; j < 32; ++j)
            b.push_back(uint8_t(int8_t(q8[j])));
        cases.push_back(
            {TensorType::Q8_0, b, [](int j, const int*, const int*, const int* q, float d, float) {
                 // These quants are already signed, so nothing is subtracted: -127 * 0.375 =
                 // -47.625.
                 return float(q[j]) * d;
             }});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(typeName(c.type)));
        // The hand-made sizes are 18, 20, 22, 24 and 34 bytes in the order of the cases. A
        // mismatch stops the test, because the second block would then be read from the wrong
        // place.
        ASSERT_EQ(int64_t(c.block.size()), blockBytes(c.type));
        // Two blocks, the second with its scale doubled, starting at an odd address.
        std::vector<uint8_t> bytes(1, 0xee);
        bytes.insert(bytes.end(), c.block.begin(), c.block.end());
        bytes.insert(bytes.end(), c.block.begin(), c.block.end());
        const uint16_t twice = floatToHalf(2 * d);
        // The scale comes first in every layout, so these two bytes, after the padding byte and
        // the first block, belong to the second block. Its offset is left as it was, which shows
        // that each block uses its own scale.
        bytes[1 + c.block.size()] = uint8_t(twice & 0xff);
        bytes[2 + c.block.size()] = uint8_t(twice >> 8);

        float out[64];
        dequantizeRow(c.type, bytes.data() + 1, out, 64);
        for (int j = 0; j < 32; ++j) {
            EXPECT_EQ(out[j], c.value(j, q4, q5, q8, d, m)) << "value " << j;
            EXPECT_EQ(out[32 + j], c.value(j, q4, q5, q8, 2 * d, m)) << "value " << 32 + j;
        }
    }
}

TEST(Dequantize, PlainTypesCopyAndWiden) {
    const float f32[3] = {1.5f, -2.0f, 3.25f};
    float out[3];
    dequantizeRow(TensorType::F32, f32, out, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), std::vector<float>(f32, f32 + 3));

    const uint8_t f16[7] = {0xff, 0x00, 0x3c, 0x00, 0xc0, 0x00, 0x7c}; // 1, -2, inf at odd offset
    dequantizeRow(TensorType::F16, f16 + 1, out, 3);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -2.0f);
    EXPECT_TRUE(std::isinf(out[2]));
}

// Whole tensors of the generated models against reference.py's own dequantization.
TEST(Dequantize, GeneratedModelsMatchTheReference) {
    for (const char* type : {"f16", "q4_0", "q4_1", "q5_0", "q5_1", "q8_0"}) {
        SCOPED_TRACE(type);
        auto model = ModelFile::open(fixtures::whisperFile(std::string("model-") + type + ".bin"));
        ASSERT_TRUE(model) << model.error().message;
        for (const char* name :
             {"encoder.blocks.0.mlp.0.weight", "decoder.blocks.1.mlp.2.weight"}) {
            const TensorView& t = model.value()->tensor(name);
            EXPECT_EQ(typeName(t.type), type);
            const auto ref = fixtures::readRef(
                fixtures::whisperFile(std::string("ref-") + type + "/tensor." + name + ".ref"));
            // readRef returns an empty array when reading fails, so this must stop the test before
            // the values are indexed.
            ASSERT_EQ(int64_t(ref.values.size()), t.elements());
            std::vector<float> row(size_t(t.ne[0]));
            for (int64_t r = 0; r < t.rows(); ++r) {
                // Rows are converted one at a time into a reused buffer, while the reference is
                // flat: value i of row r sits at r * ne[0] + i.
                dequantizeRow(t.type, t.rowData(r), row.data(), t.ne[0]);
                for (int64_t i = 0; i < t.ne[0]; ++i)
                    ASSERT_EQ(row[size_t(i)], ref.values[size_t(r * t.ne[0] + i)])
                        << name << " row " << r << " value " << i;
            }
        }
    }
}

// Random bytes, every scale included (NaN and infinity too): the fast form must give exactly
// the portable result, whatever the CPU runs.
TEST(Dequantize, FastFormMatchesThePortableFormBitForBit) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(11);
    for (TensorType type : {TensorType::F16, TensorType::Q4_0, TensorType::Q4_1, TensorType::Q5_0,
                            TensorType::Q5_1, TensorType::Q8_0}) {
        SCOPED_TRACE(std::string(typeName(type)));
        // 67 blocks of 32 values: the odd block count leaves a remainder for code that handles
        // blocks in pairs or larger groups.
        const int64_t n = 32 * 67;
        // One extra byte allows the data to start at an odd offset.
        std::vector<uint8_t> bytes(size_t(*rowBytes(type, n)) + 1);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        std::vector<float> fast(static_cast<size_t>(n)), portable(static_cast<size_t>(n));
        dequantizeRow(type, bytes.data() + 1, fast.data(), n);
        dequantizeRowPortable(type, bytes.data() + 1, portable.data(), n);
        for (int64_t i = 0; i < n; ++i) {
            // NaN bit patterns may differ between the two forms, so they are not compared. Other
            // values are compared by their bits, which also tells -0 from +0.
            if (std::isnan(portable[size_t(i)]))
                EXPECT_TRUE(std::isnan(fast[size_t(i)])) << i;
            else
                ASSERT_EQ(std::bit_cast<uint32_t>(fast[size_t(i)]),
                          std::bit_cast<uint32_t>(portable[size_t(i)]))
                    << "value " << i;
        }
    }
}
