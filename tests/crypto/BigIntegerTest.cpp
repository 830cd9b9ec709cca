/*
 * Checks how BigInteger turns signed big-endian bytes into numbers and back, and how its
 * arithmetic treats negative operands. A table drives the byte round trip, comparing both the
 * decimal text and the re-encoded bytes; single expectations then cover remainders, unsigned
 * input, fixed-width output and the arguments that must throw.
 */
#include <gtest/gtest.h>

#include "TestHex.h"
#include "crypto/BigInteger.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

using test::hex;
using test::toHex;

TEST(BigInteger, SignedBytesInMinimalBytesOut) {
    struct Row {
        const char* in;
        const char* value;
        const char* out;
    };
    // Redundant sign bytes go and needed ones stay: 00007f comes back as 7f, but 0080 keeps its 00
    // because a lone 80 reads as -128.
    const Row rows[] = {
        {"00", "0", "00"},          {"0000", "0", "00"},      {"7f", "127", "7f"},
        {"0080", "128", "0080"},    {"80", "-128", "80"},     {"ff", "-1", "ff"},
        {"ffff", "-1", "ff"},       {"ff7f", "-129", "ff7f"}, {"0100", "256", "0100"},
        {"00007f", "127", "7f"},    {"8001", "-32767", "8001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        const BigInteger v = BigInteger::fromByteArray(hex(row.in));
        EXPECT_EQ(v.toString(), row.value);
        EXPECT_EQ(toHex(v.toByteArray()), row.out);
    }
    try {
        BigInteger::fromByteArray(Bytes());
        FAIL();
    } catch (const IllegalArgumentException& e) {
        EXPECT_EQ(e.getMessage(), "Zero length BigInteger");
    }
}

TEST(BigInteger, ArithmeticAndNonNegativeRemainder) {
    const BigInteger seven(7);
    const BigInteger minusTen(-10);
    // The built-in % would give -3; mod must land in 0..6, so -10 + 14 = 4.
    EXPECT_EQ(minusTen.mod(seven).toString(), "4");
    EXPECT_EQ(seven.subtract(BigInteger(10)).toString(), "-3");
    EXPECT_EQ(minusTen.multiply(seven).toString(), "-70");
    EXPECT_EQ(BigInteger(INT64_MIN).toString(), "-9223372036854775808");
    EXPECT_EQ(BigInteger::fromUnsigned(hex("ff")).toString(), "255");
    EXPECT_EQ(toHex(BigInteger(255).toUnsignedPadded(3)), "0000ff");
    // 65536 is 0x010000 and needs three bytes, so a width of 2 must throw instead of dropping the
    // top one.
    EXPECT_THROW(BigInteger(65536).toUnsignedPadded(2), IllegalArgumentException);
    EXPECT_THROW(seven.mod(BigInteger(0)), IllegalArgumentException);
    EXPECT_TRUE(BigInteger(-1).isNegative());
    EXPECT_FALSE(BigInteger(0).isNegative());
}

}  // namespace
}  // namespace vorn
