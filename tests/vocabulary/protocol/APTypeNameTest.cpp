#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/APTypeName.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using protocoltest::NumberCase;
using protocoltest::TextCase;
using ApType = APTypeName;

constexpr Expected<ApType> kVariants[] = {
    {APTypeName::AP_UNKNOWN, "AP_UNKNOWN", nullptr, -1},
    {APTypeName::AP_4_UKP, "AP_4_UKP", "UCP", 4},
    {APTypeName::AP_5_UKP2, "AP_5_UKP2", "UCP2", 5},
    {APTypeName::AP_6_UKP3, "AP_6_UKP3", "UCP3", 6},
};

static_assert(protocoltest::HasValues<ApType> && protocoltest::HasGetValue<ApType> && protocoltest::HasGetOldValue<ApType> &&
              protocoltest::HasCreateText<ApType> && protocoltest::HasCreateNumber<ApType>);

TEST(APTypeNameTest, ConstantsValuesAndNumbers) {
    protocoltest::expectDeclarations<ApType>(kVariants);
    protocoltest::expectValueStrings<ApType>(kVariants);
    protocoltest::expectLegacyNumbers<ApType>(kVariants);
    protocoltest::expectEveryValueMapsBack<ApType>(kVariants);
    protocoltest::expectDeclaredNamesAreNoValues<ApType>(kVariants);
    protocoltest::expectValuesIsAFreshList<ApType>(ApType::AP_6_UKP3);
}

TEST(APTypeNameTest, LookupByText) {
    constexpr TextCase<ApType> cases[] = {
        {"table form", "UCP", ApType::AP_4_UKP},
        {"small letters", "ucp", ApType::AP_4_UKP},
        {"first letter a capital", "Ucp", ApType::AP_4_UKP},
        {"UCP2 in small letters", "ucp2", ApType::AP_5_UKP2},
        {"UCP3", "UCP3", ApType::AP_6_UKP3},
        // fallbacks
        {"absent", std::nullopt, ApType::AP_UNKNOWN},
        {"empty", "", ApType::AP_UNKNOWN},
        {"trailing blank", "UCP ", ApType::AP_UNKNOWN},
        {"security-level name", "LAC", ApType::AP_UNKNOWN},
        {"declared name", "AP_4_UKP", ApType::AP_UNKNOWN},
        {"unknown variant", "UCP4", ApType::AP_UNKNOWN},
    };
    protocoltest::expectTextCases<ApType>(cases);
}

TEST(APTypeNameTest, LookupByLegacyNumber) {
    constexpr NumberCase<ApType> cases[] = {
        {"4", 4, ApType::AP_4_UKP},        {"5", 5, ApType::AP_5_UKP2},       {"6", 6, ApType::AP_6_UKP3},
        {"own number", -1, ApType::AP_UNKNOWN}, {"0", 0, ApType::AP_UNKNOWN}, {"1", 1, ApType::AP_UNKNOWN},
        {"2", 2, ApType::AP_UNKNOWN},      {"3", 3, ApType::AP_UNKNOWN},      {"7", 7, ApType::AP_UNKNOWN},
    };
    protocoltest::expectNumberCases<ApType>(cases);
}

}  // namespace
}  // namespace vorn
