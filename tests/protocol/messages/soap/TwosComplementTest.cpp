#include <gtest/gtest.h>

#include "protocol/messages/soap/TwosComplement.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

// Expected forms are those of a signed big-endian big integer's shortest
// byte array (the form peers send).
TEST(TwosComplementTest, Int64Table) {
    struct Row {
        std::int64_t value;
        Bytes bytes;
    } rows[] = {
        {0, {0x00}},
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x00, 0x80}},
        {255, {0x00, 0xFF}},
        {256, {0x01, 0x00}},
        {-1, {0xFF}},
        {-128, {0x80}},
        {-129, {0xFF, 0x7F}},
        {-256, {0xFF, 0x00}},
        {-32768, {0x80, 0x00}},
        {-32769, {0xFF, 0x7F, 0xFF}},
        {INT64_MAX, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {INT64_MIN, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(TwosComplement::fromInt64(row.value), row.bytes);
        const auto back = TwosComplement::decode(row.bytes);
        EXPECT_EQ(back.negative, row.value < 0);
        EXPECT_EQ(TwosComplement::encode(back.magnitude, back.negative), row.bytes);
    }
}

TEST(TwosComplementTest, MagnitudesWithLeadingZerosAndTopBit) {
    EXPECT_EQ(TwosComplement::encode(Bytes{0x00, 0x00, 0x80, 0x01}), (Bytes{0x00, 0x80, 0x01}));
    EXPECT_EQ(TwosComplement::encode(Bytes{}), (Bytes{0x00}));
    EXPECT_EQ(TwosComplement::encode(Bytes{0x00, 0x00}, true), (Bytes{0x00})) << "negative zero is zero";
    const Bytes field(32, 0xFF);
    const Bytes encoded = TwosComplement::encode(field);
    ASSERT_EQ(encoded.size(), 33u);
    EXPECT_EQ(encoded[0], 0x00);
}

TEST(TwosComplementTest, MinimalStripsRedundantSignBytes) {
    EXPECT_EQ(TwosComplement::minimal(Bytes{0x00, 0x00, 0x7F}), (Bytes{0x7F}));
    EXPECT_EQ(TwosComplement::minimal(Bytes{0xFF, 0xFF, 0x80}), (Bytes{0x80}));
    EXPECT_EQ(TwosComplement::minimal(Bytes{0x00, 0x00}), (Bytes{0x00}));
    EXPECT_EQ(TwosComplement::minimal(Bytes{0x00, 0x80}), (Bytes{0x00, 0x80}));
}

TEST(TwosComplementTest, EmptyArrayIsRefused) {
    try {
        (void)TwosComplement::decode(Bytes{});
        FAIL();
    } catch (const IllegalArgumentException& e) {
        EXPECT_EQ(e.getMessage(), std::string("Zero length BigInteger"));
    }
}

}  // namespace
}  // namespace vorn
