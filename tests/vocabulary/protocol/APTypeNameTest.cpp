#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/APTypeName.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using protocoltest::NumberCase;
using protocoltest::TextCase;
using V = APTypeName;

constexpr Expected<V> kVariants[] = {
    {APTypeName::AP_UNKNOWN, "AP_UNKNOWN", nullptr, -1},
    {APTypeName::AP_4_UKP, "AP_4_UKP", "UCP", 4},
    {APTypeName::AP_5_UKP2, "AP_5_UKP2", "UCP2", 5},
    {APTypeName::AP_6_UKP3, "AP_6_UKP3", "UCP3", 6},
};

static_assert(protocoltest::HasValues<V> && protocoltest::HasGetValue<V> && protocoltest::HasGetOldValue<V> &&
              protocoltest::HasCreateText<V> && protocoltest::HasCreateNumber<V>);

TEST(APTypeNameTest, ConstantsValuesAndNumbers) {
    protocoltest::expectDeclarations<V>(kVariants);
    protocoltest::expectValueStrings<V>(kVariants);
    protocoltest::expectLegacyNumbers<V>(kVariants);
    protocoltest::expectEveryValueMapsBack<V>(kVariants);
    protocoltest::expectDeclaredNamesAreNoValues<V>(kVariants);
    protocoltest::expectValuesIsAFreshList<V>(V::AP_6_UKP3);
}

TEST(APTypeNameTest, LookupByText) {
    constexpr TextCase<V> cases[] = {
        {"table form", "UCP", V::AP_4_UKP},
        {"small letters", "ucp", V::AP_4_UKP},
        {"first letter a capital", "Ucp", V::AP_4_UKP},
        {"UCP2 in small letters", "ucp2", V::AP_5_UKP2},
        {"UCP3", "UCP3", V::AP_6_UKP3},
        // fallbacks
        {"absent", std::nullopt, V::AP_UNKNOWN},
        {"empty", "", V::AP_UNKNOWN},
        {"trailing blank", "UCP ", V::AP_UNKNOWN},
        {"security-level name", "LAC", V::AP_UNKNOWN},
        {"declared name", "AP_4_UKP", V::AP_UNKNOWN},
        {"unknown variant", "UCP4", V::AP_UNKNOWN},
    };
    protocoltest::expectTextCases<V>(cases);
}

TEST(APTypeNameTest, LookupByLegacyNumber) {
    constexpr NumberCase<V> cases[] = {
        {"4", 4, V::AP_4_UKP},        {"5", 5, V::AP_5_UKP2},       {"6", 6, V::AP_6_UKP3},
        {"own number", -1, V::AP_UNKNOWN}, {"0", 0, V::AP_UNKNOWN}, {"1", 1, V::AP_UNKNOWN},
        {"2", 2, V::AP_UNKNOWN},      {"3", 3, V::AP_UNKNOWN},      {"7", 7, V::AP_UNKNOWN},
    };
    protocoltest::expectNumberCases<V>(cases);
}

}  // namespace
}  // namespace vorn
