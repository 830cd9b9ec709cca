/*
 * Checks MathUtil's power, scaling and sign functions, mostly by comparing bit patterns, so that a
 * result wrong only in its last bit or in the sign of a zero is noticed. Powers of two, special
 * values and square roots have exact expectations. General values are first compared with the
 * standard library within one unit of the last place and then with fixed bit patterns. The two
 * belong together: the first covers a wide range coarsely, the second covers a few paths exactly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/util/MathUtil.h"

namespace vorn {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kMinSubnormal = std::numeric_limits<double>::denorm_min();

// Comparing bits tells -0.0 from 0.0, which == treats as equal.
std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }

// Equal bit patterns; any NaN matches any NaN.
::testing::AssertionResult sameDouble(double actual, double expected) {
    // NaN is handled first because it has many bit patterns, and a test with == would fail even
    // for identical ones.
    if (std::isnan(expected) ? std::isnan(actual) : bitsOf(actual) == bitsOf(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << actual << " (0x" << std::hex << bitsOf(actual)
                                         << "), want " << expected << " (0x" << bitsOf(expected) << ")";
}

TEST(MathUtilTest, TwoToEveryIntegralExponentIsExact) {
    // The loop runs from the smallest subnormal, 2^-1074, to the largest power of two that a
    // double can hold, 2^1023. One step above gives infinity. One step below, 2^-1075, lies
    // halfway between zero and the smallest subnormal and rounds to zero.
    for (int e = -1074; e <= 1023; ++e) {
        SCOPED_TRACE(e);
        EXPECT_TRUE(sameDouble(MathUtil::pow(2.0, static_cast<double>(e)), std::ldexp(1.0, e)));
    }
    EXPECT_TRUE(sameDouble(MathUtil::pow(2.0, -1074.0), kMinSubnormal));
    EXPECT_TRUE(sameDouble(MathUtil::pow(2.0, 1024.0), kInf));
    EXPECT_TRUE(sameDouble(MathUtil::pow(2.0, -1075.0), 0.0));
}

TEST(MathUtilTest, EdgeTable) {
    struct Row {
        const char* name;
        double x, y, result;
    };
    const double nearOne = 1.0 + std::ldexp(1.0, -30);
    const double two32 = std::ldexp(1.0, 32);
    // A base of 1 with a NaN or infinite exponent must give NaN here, whereas C's pow gives 1, so
    // std::pow cannot simply take the place of this function. For a negative base the exponent
    // decides: odd integers keep the sign, even ones drop it and fractions give NaN. 2^53 is even,
    // as are all larger finite doubles, so huge exponents always give a positive result.
    const std::vector<Row> rows = {
        {"2^0", 2.0, 0.0, 1.0},
        {"2^-3", 2.0, -3.0, 0.125},
        // zero exponents, NaN
        {"NaN^+0", kNaN, 0.0, 1.0},
        {"NaN^-0", kNaN, -0.0, 1.0},
        {"5^-0", 5.0, -0.0, 1.0},
        {"NaN^1", kNaN, 1.0, kNaN},
        {"1^NaN", 1.0, kNaN, kNaN},
        {"2^NaN", 2.0, kNaN, kNaN},
        // infinite exponents
        {"1^+inf", 1.0, kInf, kNaN},
        {"-1^-inf", -1.0, -kInf, kNaN},
        {"0.5^+inf", 0.5, kInf, 0.0},
        {"0.5^-inf", 0.5, -kInf, kInf},
        {"2^+inf", 2.0, kInf, kInf},
        {"2^-inf", 2.0, -kInf, 0.0},
        // negative bases
        {"-2^3", -2.0, 3.0, -8.0},
        {"-2^2", -2.0, 2.0, 4.0},
        {"-8^(1/3)", -8.0, 1.0 / 3.0, kNaN},
        {"-2^2^53 is even", -2.0, std::ldexp(1.0, 53), kInf},
        // signed zeros
        {"-0^3", -0.0, 3.0, -0.0},
        {"-0^-3", -0.0, -3.0, -kInf},
        {"-0^2", -0.0, 2.0, 0.0},
        {"-0^-2", -0.0, -2.0, kInf},
        {"-0^0.5", -0.0, 0.5, 0.0},
        {"+0^0.5", 0.0, 0.5, 0.0},
        // infinite bases
        {"-inf^3", -kInf, 3.0, -kInf},
        {"-inf^-3", -kInf, -3.0, -0.0},
        {"-inf^2", -kInf, 2.0, kInf},
        // huge exponents
        {"2^2^40", 2.0, std::ldexp(1.0, 40), kInf},
        {"0.5^2^40", 0.5, std::ldexp(1.0, 40), 0.0},
        {"-(1+2^-30)^2^32 is positive", -nearOne, two32, MathUtil::pow(nearOne, two32)},
        // overflow, underflow
        {"10^309", 10.0, 309.0, kInf},
        {"10^-400", 10.0, -400.0, 0.0},
        {"-10^309", -10.0, 309.0, -kInf},
        // special exponents
        {"x^1", 3.7, 1.0, 3.7},
        {"x^-1", 4.0, -1.0, 0.25},
        {"x^2", 3.0, 2.0, 9.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(sameDouble(MathUtil::pow(row.x, row.y), row.result));
    }
    // The rows above use this power as an expectation for the negative base, so its size is
    // checked separately. (1 + 2^-30)^(2^32) is close to e^4, about 54.598.
    const double huge = MathUtil::pow(nearOne, two32);
    EXPECT_GT(huge, 54.5);
    EXPECT_LT(huge, 54.7);
}

TEST(MathUtilTest, HalfIsTheCorrectlyRoundedSquareRoot) {
    // IEEE square roots are correctly rounded, so std::sqrt is an exact reference here. 1e-310 is
    // subnormal and brings in a base without the usual leading bit.
    for (const double x : {2.0, 3.0, 1e-310, 0.1, 12345.678, 1e300}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(sameDouble(MathUtil::pow(x, 0.5), std::sqrt(x)));
    }
}

TEST(MathUtilTest, GeneralValuesAreWithinOneUnitOfTheLastPlace) {
    // The algorithm is not correctly rounded, but a slip in its transcription
    // would move results much further than one unit.
    for (double x = 0.013; x < 200.0; x *= 1.37) {
        for (double y = -37.3; y < 37.0; y += 1.173) {
            const double want = std::pow(x, y);
            const double got = MathUtil::pow(x, y);
            // Next to infinity or zero a distance in units of the last place says nothing useful,
            // so such results are left out.
            if (!std::isfinite(want) || want == 0.0) continue;
            // For positive doubles the bit patterns, read as integers, rise in the same order as
            // the values, and neighbours differ by 1. The difference therefore counts the
            // representable steps between the results. Both are positive because x is.
            const auto distance = static_cast<std::int64_t>(bitsOf(got)) - static_cast<std::int64_t>(bitsOf(want));
            EXPECT_LE(std::llabs(distance), 1) << x << "^" << y;
        }
    }
    // exact integral powers stay exact
    EXPECT_TRUE(sameDouble(MathUtil::pow(3.0, 5.0), 243.0));
    // 10^15 is below 2^53, so a double holds it exactly and no rounding is excused.
    EXPECT_TRUE(sameDouble(MathUtil::pow(10.0, 15.0), 1e15));
    EXPECT_TRUE(sameDouble(MathUtil::pow(-3.0, 3.0), -27.0));
}

TEST(MathUtilTest, GeneralPathsMatchThePublishedAlgorithmBitForBit) {
    // Results of fdlibm's e_pow off its special paths. The first seven differ
    // from a correctly rounded power in the last bit, and dropping any of the
    // small correction terms (dp_l, lg2_l, s_l, the low half of y) moves some
    // of them: the one-unit bound above cannot see such a slip.
    struct Row {
        const char* name;
        double x, y;
        std::uint64_t bits;
    };
    // The algorithm treats a mantissa between sqrt(3/2) and sqrt(3) relative to 1.5 and others
    // relative to 1, so the first four rows cover each interval. For instance 0x1.a7a is about
    // 1.65 and falls in the middle one. Bases and exponents are written as hexadecimal floats so
    // that no decimal conversion can alter a bit.
    const Row rows[] = {
        {"mantissa between sqrt(3/2) and sqrt(3)", 0x1.a7ap+1, -0x1.3dcp+4, 0x3dca2beec04de590ULL},
        {"the same interval, other y", 0x1.4cp+1, -0x1.65p+3, 0x3ef946befd62211eULL},
        {"mantissa below sqrt(3/2)", 0x1.056p+1, 0x1.228p+4, 0x411a006624cd639cULL},
        {"mantissa above sqrt(3)", 0x1.fep+1, -0x1.e9p+3, 0x3e0700eaaaaf593aULL},
        {"x just above 1, |y| above 2^31", 0x1.0000004821c12p+0, 0x1.000001918p+33, 0x4cf17dba6969c434ULL},
        {"x just below 1, |y| above 2^31", 0x1.ffffff58b405p-1, 0x1.0000010d8p+33, 0x30d8f68891b3c140ULL},
        {"subnormal x", 0x0.00000000040a4p-1022, 0x1.6p-2, 0x2928c28f6138b892ULL},
        {"subnormal result", 0x1.8p-1, 0x1.389p+11, 0x000000125cf0396bULL},
        {"subnormal result, few bits", 0x1.ccccccccccccdp-1, 0x1.af44p+12, 0x0000000002346e71ULL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The expectation is a stored pattern and not std::pow, whose last bit may differ from one
        // library to another.
        EXPECT_TRUE(sameDouble(MathUtil::pow(row.x, row.y), std::bit_cast<double>(row.bits)));
    }
}

TEST(MathUtilTest, ScalbAndCopySign) {
    EXPECT_TRUE(sameDouble(MathUtil::scalb(1.0, -1074), kMinSubnormal));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(kNaN, 3), kNaN));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(kInf, -3), kInf));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(-kInf, 3), -kInf));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(0.0, 5), 0.0));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(-0.0, 5), -0.0));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(1.5, 4), 24.0));
    // 2^1074 is itself too large for a double, so a single multiplication by the power of two
    // would give infinity instead of 1.
    EXPECT_TRUE(sameDouble(MathUtil::scalb(kMinSubnormal, 1074), 1.0));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(1.0, 2000), kInf));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(-1.0, 2000), -kInf));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(1.0, -2000), 0.0));
    // The extreme exponents must end in infinity and zero; adding them unchecked to the number's
    // own exponent could overflow the integer.
    EXPECT_TRUE(sameDouble(MathUtil::scalb(1.0, INT32_MAX), kInf));
    EXPECT_TRUE(sameDouble(MathUtil::scalb(1.0, INT32_MIN), 0.0));
    // The sign has to be read from the sign bit, because -0.0 < 0 is false and a comparison would
    // give 3.0.
    EXPECT_TRUE(sameDouble(MathUtil::copySign(3.0, -0.0), -3.0));
    EXPECT_TRUE(sameDouble(MathUtil::copySign(-3.0, 1.0), 3.0));
}

}  // namespace
}  // namespace vorn
