#include <gtest/gtest.h>

#include "ConstantSetTestSupport.h"
#include "vocabulary/protocol/AKTMType.h"
#include "vocabulary/objects/BindingParameter.h"
#include "vocabulary/objects/BindingStrategyType.h"
#include "vocabulary/objects/BindingType.h"
#include "vocabulary/protocol/ISLType.h"
#include "vocabulary/protocol/VSLAType.h"
#include "vocabulary/protocol/VuxVuxSecurityProfileType.h"

namespace vorn {
namespace {

using namespace constanttest;  // NOLINT: the table vocabulary of these tests

using BindType = BindingType;
using BST = BindingStrategyType;
using BindParam = BindingParameter;
using VVSP = VuxVuxSecurityProfileType;

// Numbers 5 and 6 have no constant; after "implicit" (7) every number is -100.
constexpr Row<BindType> kBindingType[] = {
    {BindType::BT_UNDEFINED, chosen, absent, -1},
    {BindType::BT_1, chosen, chosen, 0},
    {BindType::BT_2, chosen, chosen, 1},
    {BindType::BT_3, chosen, chosen, 2},
    {BindType::BT_4, chosen, chosen, 3},
    {BindType::BT_5, chosen, chosen, 4},
    {BindType::BT_IMPLICIT, chosen, fixed("implicit"), 7},
    {BindType::BT_7, chosen, chosen, -100},
    {BindType::BT_8, chosen, chosen, -100},
    {BindType::BT_9, chosen, chosen, -100},
    {BindType::BT_10, chosen, chosen, -100},
    {BindType::BT_11, chosen, chosen, -100},
    {BindType::BT_12, chosen, chosen, -100},
    {BindType::BT_13, chosen, chosen, -100},
    {BindType::BT_14, chosen, chosen, -100},
    {BindType::BT_15, chosen, chosen, -100},
    {BindType::BT_16, chosen, chosen, -100},
    {BindType::BT_17, chosen, chosen, -100},
    {BindType::BT_18, chosen, chosen, -100},
    {BindType::BT_19, chosen, chosen, -100},
    {BindType::BT_20, chosen, chosen, -100},
};
constexpr Row<BST> kStrategy[] = {
    {BST::BST_UNDEFINED, chosen, absent, -1},
    {BST::BST_1, chosen, chosen, 0},
    {BST::BST_2, chosen, chosen, 1},
    {BST::BST_3, chosen, chosen, 2},
    {BST::BST_4, chosen, chosen, 3},
    {BST::BST_C, chosen, fixed("C"), 4},
    {BST::BST_6, chosen, chosen, 5},
    {BST::BST_7, chosen, chosen, 6},
    {BST::BST_G, chosen, fixed("G"), 7},
};
constexpr Row<BindParam> kParameter[] = {
    {BindParam::BP_UNDEFINED, chosen, absent, -1},
    {BindParam::BP_1, chosen, chosen, -100},
    {BindParam::BP_2, chosen, chosen, -100},
};
constexpr Row<AKTMType> kAktm[] = {
    {AKTMType::AKTM_UNDEFINED, chosen, absent, -1},
    {AKTMType::AKTM_OPEN, chosen, fixed("OPEN"), 0},
    {AKTMType::AKTM_2, chosen, chosen, 1},
    {AKTMType::AKTM_3, chosen, chosen, 2},
    {AKTMType::AKTM_UKP, fixed("AKTM_UKP"), fixed("UCP"), 3},
};
constexpr Row<VVSP> kProfile[] = {
    {VVSP::VVSP_UNDEFINED, chosen, absent, kNoNumber},
    {VVSP::VVSP_1, chosen, chosen, kNoNumber},
    {VVSP::VVSP_2, chosen, chosen, kNoNumber},
};
constexpr Row<VSLAType> kVsla[] = {
    {VSLAType::VSLA_UNDEFINED, chosen, absent, -1},
    {VSLAType::VSLA_STATUS, chosen, fixed("status"), 0},
    {VSLAType::VSLA_ERROR, chosen, fixed("error"), 1},
    {VSLAType::VSLA_3, chosen, chosen, 2},
    {VSLAType::VSLA_4, chosen, chosen, 3},
    {VSLAType::VSLA_5, chosen, chosen, 4},
    {VSLAType::VSLA_ALL, chosen, fixed("all"), 5},
    {VSLAType::VSLA_VERIFY, chosen, fixed("verify"), 6},
    {VSLAType::VSLA_8, chosen, chosen, 7},
    {VSLAType::VSLA_WAIT, chosen, fixed("wait"), 8},
    {VSLAType::VSLA_10, chosen, chosen, 9},
    {VSLAType::VSLA_11, chosen, chosen, 10},
};

const bool kRegistered = constanttest::registerSet<BindType>("BindingType", kBindingType) &&
                         constanttest::registerSet<BST>("BindingStrategyType", kStrategy) &&
                         constanttest::registerSet<BindParam>("BindingParameter", kParameter) &&
                         constanttest::registerSet<AKTMType>("AKTMType", kAktm) &&
                         constanttest::registerSet<VVSP>("VuxVuxSecurityProfileType", kProfile) &&
                         constanttest::registerSet<VSLAType>("VSLAType", kVsla);

// Only the two sets whose text form is the value string have getValue.
static_assert(!protocoltest::HasGetValue<BindType> && !protocoltest::HasGetValue<BST> && !protocoltest::HasGetValue<BindParam> &&
              !protocoltest::HasGetValue<VVSP> && protocoltest::HasGetValue<AKTMType> &&
              protocoltest::HasGetValue<VSLAType>);

template <class E>
void expectBindingSet(std::span<const Row<E>> rows, Text text) {
    constanttest::expectConstantSet<E>(kRegistered, rows, text);
    constanttest::expectNoUnknown<E>();
}

TEST(BindingVocabulariesTest, BindingType) { expectBindingSet<BindType>(kBindingType, Text::Name); }
TEST(BindingVocabulariesTest, BindingStrategyType) { expectBindingSet<BST>(kStrategy, Text::Name); }
TEST(BindingVocabulariesTest, BindingParameter) { expectBindingSet<BindParam>(kParameter, Text::Name); }
TEST(BindingVocabulariesTest, AKTMType) { expectBindingSet<AKTMType>(kAktm, Text::Value); }
TEST(BindingVocabulariesTest, VuxVuxSecurityProfileType) { expectBindingSet<VVSP>(kProfile, Text::Name); }
TEST(BindingVocabulariesTest, VSLAType) { expectBindingSet<VSLAType>(kVsla, Text::Value); }

TEST(BindingVocabulariesTest, ValueStringTextForms) {
    EXPECT_EQ(AKTMType(AKTMType::AKTM_UKP).toString(), "UCP");
    EXPECT_EQ(AKTMType(AKTMType::AKTM_UNDEFINED).toString(), std::nullopt);
    EXPECT_EQ(VSLAType(VSLAType::VSLA_WAIT).toString(), "wait");
    EXPECT_EQ(VSLAType(VSLAType::VSLA_UNDEFINED).toString(), std::nullopt);
    EXPECT_EQ(VSLAType(VSLAType::VSLA_UNDEFINED).getValue(), std::nullopt);
    // Found by name, not by the string it shows.
    EXPECT_EQ(nameOf(AKTMType::byName("AKTM_UKP")), "AKTM_UKP");
    EXPECT_EQ(nameOf(AKTMType::byName("UCP")), std::nullopt);
}

TEST(BindingVocabulariesTest, LastTransportModeIsTheSecurityLevelConstant) {
    const AKTMType mode = AKTMType::AKTM_UKP;
    const ISLType level = ISLType::AKTM_UKP;
    EXPECT_EQ(mode.name(), level.name());
    EXPECT_EQ(mode.getValue(), level.getValue());
    EXPECT_EQ(AKTMType::table()[4].oldValue, ISLType::table()[static_cast<std::size_t>(level.ordinal())].oldValue);
}

}  // namespace
}  // namespace vorn
