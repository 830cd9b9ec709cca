#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/objects/EOPTypeName.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using protocoltest::NumberCase;
using protocoltest::TextCase;
using T = EOPTypeName;

constexpr Expected<T> kTypes[] = {
    {EOPTypeName::EOP_TYPE_UNKNOWN, "EOP_TYPE_UNKNOWN", nullptr, -1},
    {EOPTypeName::EOP_TYPE_0_VORN_MGMT, "EOP_TYPE_0_VORN_MGMT", "KELMAR###VORN-MGMT", 0},
    {EOPTypeName::EOP_TYPE_1_CRYPTO, "EOP_TYPE_1_CRYPTO", "KELMAR###VORN-CRYPTO", -100},
    {EOPTypeName::EOP_TYPE_2_TEMPLATE, "EOP_TYPE_2_TEMPLATE", "TEMPLATE", 1},
    {EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL, "EOP_TYPE_3_BROWSER_CONTROL", "KELMAR###BROWSER-CONTROL", -100},
    {EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO, "IDO_TYPE_LOCAL_FACTOR_SYNCHRO", "LF###SYNCHRO", 2},
    {EOPTypeName::IDO_TYPE_LOCAL_FACTOR_LINK, "IDO_TYPE_LOCAL_FACTOR_LINK", "LF###LINK", 3},
    {EOPTypeName::IDO_TYPE_XOBJECT_PARAMS, "IDO_TYPE_XOBJECT_PARAMS", "XOBJECT###PARAMS", 4},
};

static_assert(protocoltest::HasValues<T> && protocoltest::HasGetValue<T> && protocoltest::HasGetOldValue<T> &&
              protocoltest::HasCreateText<T> && protocoltest::HasCreateNumber<T>);

TEST(EOPTypeNameTest, ConstantsValuesAndNumbers) {
    protocoltest::expectDeclarations<T>(kTypes);
    EXPECT_EQ(T::values().front(), T::EOP_TYPE_UNKNOWN);
    EXPECT_EQ(T::values().back(), T::IDO_TYPE_XOBJECT_PARAMS);
    protocoltest::expectValueStrings<T>(kTypes);
    protocoltest::expectLegacyNumbers<T>(kTypes);
    protocoltest::expectDistinctValues<T>(kTypes);
}

TEST(EOPTypeNameTest, EveryValueInAnyCaseLeadsBack) {
    protocoltest::expectEveryValueMapsBack<T>(kTypes);
    protocoltest::expectDeclaredNamesAreNoValues<T>(kTypes);
}

TEST(EOPTypeNameTest, LookupByText) {
    constexpr TextCase<T> cases[] = {
        {"small letters", "template", T::EOP_TYPE_2_TEMPLATE},
        {"namespaced, mixed case", "kelmar###Vorn-Mgmt", T::EOP_TYPE_0_VORN_MGMT},
        // only a whole value string matches
        {"absent", std::nullopt, T::EOP_TYPE_UNKNOWN},
        {"empty", "", T::EOP_TYPE_UNKNOWN},
        {"declared name", "EOP_TYPE_2_TEMPLATE", T::EOP_TYPE_UNKNOWN},
        {"leading blank", " TEMPLATE", T::EOP_TYPE_UNKNOWN},
        {"trailing blank", "TEMPLATE ", T::EOP_TYPE_UNKNOWN},
        {"two hashes for three", "KELMAR##VORN-MGMT", T::EOP_TYPE_UNKNOWN},
        {"local request name", "KELMAR###VORN-MGMT/localLink", T::EOP_TYPE_UNKNOWN},
        {"namespace only", "KELMAR", T::EOP_TYPE_UNKNOWN},
    };
    protocoltest::expectTextCases<T>(cases);
}

TEST(EOPTypeNameTest, LookupByLegacyNumber) {
    constexpr NumberCase<T> cases[] = {
        {"0", 0, T::EOP_TYPE_0_VORN_MGMT},
        {"1 is the template, not the crypto object", 1, T::EOP_TYPE_2_TEMPLATE},
        {"2", 2, T::IDO_TYPE_LOCAL_FACTOR_SYNCHRO},
        {"3", 3, T::IDO_TYPE_LOCAL_FACTOR_LINK},
        {"4", 4, T::IDO_TYPE_XOBJECT_PARAMS},
        {"own number of the fallback", -1, T::EOP_TYPE_UNKNOWN},
        {"none carries 5", 5, T::EOP_TYPE_UNKNOWN},
        {"mark for none finds the first", -100, T::EOP_TYPE_1_CRYPTO},
    };
    protocoltest::expectNumberCases<T>(cases);
    protocoltest::expectNumbersFindFirst<T>(kTypes);
    EXPECT_NE(T::create(T(T::EOP_TYPE_3_BROWSER_CONTROL).getOldValue()), T::EOP_TYPE_3_BROWSER_CONTROL);
}

}  // namespace
}  // namespace vorn
