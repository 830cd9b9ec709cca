/*
 * Checks the object types of EOPTypeName against one table of declared names, value strings and
 * legacy numbers, with the help of shared test functions. Text and number each lead back to a
 * constant through create(), and a miss gives EOP_TYPE_UNKNOWN. A value string belongs to one
 * constant, but two constants carry the number -100, so a number does not always return to its
 * origin.
 */
#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/objects/EOPTypeName.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using protocoltest::NumberCase;
using protocoltest::TextCase;
using ObjType = EOPTypeName;

constexpr Expected<ObjType> kTypes[] = {
    {EOPTypeName::EOP_TYPE_UNKNOWN, "EOP_TYPE_UNKNOWN", nullptr, -1},
    {EOPTypeName::EOP_TYPE_0_VORN_MGMT, "EOP_TYPE_0_VORN_MGMT", "KELMAR###VORN-MGMT", 0},
    {EOPTypeName::EOP_TYPE_1_CRYPTO, "EOP_TYPE_1_CRYPTO", "KELMAR###VORN-CRYPTO", -100},
    {EOPTypeName::EOP_TYPE_2_TEMPLATE, "EOP_TYPE_2_TEMPLATE", "TEMPLATE", 1},
    {EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL, "EOP_TYPE_3_BROWSER_CONTROL", "KELMAR###BROWSER-CONTROL", -100},
    {EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO, "IDO_TYPE_LOCAL_FACTOR_SYNCHRO", "LF###SYNCHRO", 2},
    {EOPTypeName::IDO_TYPE_LOCAL_FACTOR_LINK, "IDO_TYPE_LOCAL_FACTOR_LINK", "LF###LINK", 3},
    {EOPTypeName::IDO_TYPE_XOBJECT_PARAMS, "IDO_TYPE_XOBJECT_PARAMS", "XOBJECT###PARAMS", 4},
};

// Both directions are required at compile time, so removing an accessor or a lookup stops the
// build here.
static_assert(protocoltest::HasValues<ObjType> && protocoltest::HasGetValue<ObjType> && protocoltest::HasGetOldValue<ObjType> &&
              protocoltest::HasCreateText<ObjType> && protocoltest::HasCreateNumber<ObjType>);

TEST(EOPTypeNameTest, ConstantsValuesAndNumbers) {
    protocoltest::expectDeclarations<ObjType>(kTypes);
    EXPECT_EQ(ObjType::values().front(), ObjType::EOP_TYPE_UNKNOWN);
    EXPECT_EQ(ObjType::values().back(), ObjType::IDO_TYPE_XOBJECT_PARAMS);
    protocoltest::expectValueStrings<ObjType>(kTypes);
    // The digit in a constant's name is no guide to its number: EOP_TYPE_1_CRYPTO carries -100,
    // while 1 belongs to EOP_TYPE_2_TEMPLATE.
    protocoltest::expectLegacyNumbers<ObjType>(kTypes);
    protocoltest::expectDistinctValues<ObjType>(kTypes);
}

TEST(EOPTypeNameTest, EveryValueInAnyCaseLeadsBack) {
    // EOP_TYPE_UNKNOWN has no value string in its row, so it is reached by text only as the
    // fallback.
    protocoltest::expectEveryValueMapsBack<ObjType>(kTypes);
    protocoltest::expectDeclaredNamesAreNoValues<ObjType>(kTypes);
}

TEST(EOPTypeNameTest, LookupByText) {
    // The three hash signs are compared like any other character. Dropping one of them, or adding
    // a suffix to a valid value, finds nothing.
    constexpr TextCase<ObjType> cases[] = {
        {"small letters", "template", ObjType::EOP_TYPE_2_TEMPLATE},
        {"namespaced, mixed case", "kelmar###Vorn-Mgmt", ObjType::EOP_TYPE_0_VORN_MGMT},
        // only a whole value string matches
        {"absent", std::nullopt, ObjType::EOP_TYPE_UNKNOWN},
        {"empty", "", ObjType::EOP_TYPE_UNKNOWN},
        {"declared name", "EOP_TYPE_2_TEMPLATE", ObjType::EOP_TYPE_UNKNOWN},
        {"leading blank", " TEMPLATE", ObjType::EOP_TYPE_UNKNOWN},
        {"trailing blank", "TEMPLATE ", ObjType::EOP_TYPE_UNKNOWN},
        {"two hashes for three", "KELMAR##VORN-MGMT", ObjType::EOP_TYPE_UNKNOWN},
        {"local request name", "KELMAR###VORN-MGMT/localLink", ObjType::EOP_TYPE_UNKNOWN},
        {"namespace only", "KELMAR", ObjType::EOP_TYPE_UNKNOWN},
    };
    protocoltest::expectTextCases<ObjType>(cases);
}

TEST(EOPTypeNameTest, LookupByLegacyNumber) {
    constexpr NumberCase<ObjType> cases[] = {
        {"0", 0, ObjType::EOP_TYPE_0_VORN_MGMT},
        {"1 is the template, not the crypto object", 1, ObjType::EOP_TYPE_2_TEMPLATE},
        {"2", 2, ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO},
        {"3", 3, ObjType::IDO_TYPE_LOCAL_FACTOR_LINK},
        {"4", 4, ObjType::IDO_TYPE_XOBJECT_PARAMS},
        {"own number of the fallback", -1, ObjType::EOP_TYPE_UNKNOWN},
        {"none carries 5", 5, ObjType::EOP_TYPE_UNKNOWN},
        {"mark for none finds the first", -100, ObjType::EOP_TYPE_1_CRYPTO},
    };
    protocoltest::expectNumberCases<ObjType>(cases);
    protocoltest::expectNumbersFindFirst<ObjType>(kTypes);
    // create(-100) stops at EOP_TYPE_1_CRYPTO, which is declared earlier. The browser control type
    // can be recovered from its value string, not from its number.
    EXPECT_NE(ObjType::create(ObjType(ObjType::EOP_TYPE_3_BROWSER_CONTROL).getOldValue()), ObjType::EOP_TYPE_3_BROWSER_CONTROL);
}

}  // namespace
}  // namespace vorn
