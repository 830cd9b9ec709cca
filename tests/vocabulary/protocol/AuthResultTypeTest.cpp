#include <gtest/gtest.h>

#include "ConstantSetTestSupport.h"
#include "vocabulary/protocol/AuthResultType.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {
namespace {

using namespace constanttest;  // NOLINT: the table vocabulary of these tests

using ART = AuthResultType;

// The numbers run from 0 to 17 without a gap after the undefined constant.
constexpr Row<ART> kResults[] = {
    {ART::ART_UNDEFINED, chosen, absent, -1},
    {ART::ART_1, chosen, chosen, 0},
    {ART::ART_2, chosen, chosen, 1},
    {ART::ART_3, chosen, chosen, 2},
    {ART::ART_4, chosen, chosen, 3},
    {ART::ART_5, chosen, chosen, 4},
    {ART::ART_6, chosen, chosen, 5},
    {ART::ART_7, chosen, chosen, 6},
    {ART::ART_8, chosen, chosen, 7},
    {ART::ART_9, chosen, chosen, 8},
    {ART::ART_10, chosen, chosen, 9},
    {ART::ART_INIT_PRIMARY_PERSONAL_FACTOR, chosen, fixed("InitPrimaryPersonalFactor"), 10},
    {ART::ART_INIT_SECONDARY_PERSONAL_FACTOR, chosen, fixed("InitSecondaryPersonalFactor"), 11},
    {ART::ART_CRYPTO, chosen, fixed("Crypto"), 12},
    {ART::ART_14, chosen, chosen, 13},
    {ART::ART_15, chosen, chosen, 14},
    {ART::ART_BROWSER_CONTROL, chosen, fixed("BrowserControl"), 15},
    {ART::ART_SMS_PROOFING, chosen, fixed("SmsProofing"), 16},
    {ART::ART_AUTHORIZATION, chosen, chosen, 17},
};

const bool kRegistered = constanttest::registerSet<ART>("AuthResultType", kResults);

TEST(AuthResultTypeTest, Table) {
    constanttest::expectConstantSet<ART>(kRegistered, kResults, Text::Name);
    static_assert(!protocoltest::HasGetValue<ART>);
    constanttest::expectNoUnknown<ART>();
}

TEST(AuthResultTypeTest, LastValueIsOneWordOfThirteenCharacters) {
    const auto value = ART::table().back().value;
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->size(), 13u);
    for (const char c : *value) {
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << *value;
    }
}

TEST(AuthResultTypeTest, LookupGoesByNameNotByValue) {
    for (const char* text : {"Crypto", "BrowserControl", "SmsProofing", "UNKNOWN"}) {
        EXPECT_EQ(nameOf(ART::byName(text)), std::nullopt) << text;
    }
}

TEST(AuthResultTypeTest, SharedWireNamesOfTheObjectVocabulary) {
    // Three value strings are also wire names of object parameters and methods.
    EXPECT_EQ(VornObjectParameter(VornObjectParameter::VOMP_INIT_PRIMARY_PERSONAL_FACTOR).getValue(),
              ART::table()[11].value);
    EXPECT_EQ(VornObjectParameter(VornObjectParameter::VOMP_INIT_SECONDARY_PERSONAL_FACTOR).getValue(),
              ART::table()[12].value);
    EXPECT_EQ(VornObjectMethod(VornObjectMethod::VOM_SMS_PROOFING).getValue(), ART::table()[17].value);
}

}  // namespace
}  // namespace vorn
