#include <gtest/gtest.h>

#include "ConstantSetTestSupport.h"
#include "vocabulary/localfactor/AntiCopyModeType.h"
#include "vocabulary/localfactor/AntiCopyResultType.h"
#include "vocabulary/localfactor/LfReferenceStatusType.h"
#include "vocabulary/localfactor/LocalFactorType.h"

namespace vorn {
namespace {

using namespace constanttest;  // NOLINT: the table vocabulary of these tests

using LFT = LocalFactorType;
using LFRS = LfReferenceStatusType;
using ACM = AntiCopyModeType;
using ACR = AntiCopyResultType;

constexpr Row<LFT> kFactorTypes[] = {
    {LFT::LFT_UNDEFINED, chosen, absent, -1},
    {LFT::LFT_NONE, chosen, fixed("NONE"), 0},
    {LFT::LFT_2, chosen, chosen, 1},
    {LFT::LFT_3, chosen, chosen, 2},
};
// The numbers 1 to 3 have no constant.
constexpr Row<LFRS> kReferenceStates[] = {
    {LFRS::LFRS_UNDEFINED, chosen, absent, -1},
    {LFRS::LFRS_1, chosen, chosen, 0},
    {LFRS::LFRS_2, chosen, chosen, 4},
    {LFRS::LFRS_REFRESH, chosen, fixed("REFRESH"), 5},
    {LFRS::LFRS_4, chosen, chosen, 6},
};
constexpr Row<ACM> kModes[] = {
    {ACM::ACM_UNDEFINED, chosen, absent, -1},
    {ACM::ACM_1, chosen, chosen, 0},
    {ACM::ACM_2, chosen, chosen, 1},
    {ACM::ACM_3, chosen, chosen, 2},
};
constexpr Row<ACR> kResults[] = {
    {ACR::ACR_UNDEFINED, chosen, absent, -1},
    {ACR::ACR_OK, chosen, fixed("OK"), 0},
    {ACR::ACR_2, chosen, chosen, 1},
    {ACR::ACR_3, chosen, chosen, 2},
    {ACR::ACR_4, chosen, chosen, 3},
    {ACR::ACR_5, chosen, chosen, 4},
};

const bool kRegistered = constanttest::registerSet<LFT>("LocalFactorType", kFactorTypes) &&
                         constanttest::registerSet<LFRS>("LfReferenceStatusType", kReferenceStates) &&
                         constanttest::registerSet<ACM>("AntiCopyModeType", kModes) &&
                         constanttest::registerSet<ACR>("AntiCopyResultType", kResults);

template <class E>
void expectLocalFactorSet(std::span<const Row<E>> rows) {
    constanttest::expectConstantSet<E>(kRegistered, rows, Text::Name);
    constanttest::expectNoUnknown<E>();
}

TEST(LocalFactorSetsTest, LocalFactorType) { expectLocalFactorSet<LFT>(kFactorTypes); }
TEST(LocalFactorSetsTest, LfReferenceStatusType) { expectLocalFactorSet<LFRS>(kReferenceStates); }
TEST(LocalFactorSetsTest, AntiCopyModeType) { expectLocalFactorSet<ACM>(kModes); }
TEST(LocalFactorSetsTest, AntiCopyResultType) {
    expectLocalFactorSet<ACR>(kResults);
    EXPECT_EQ(nameOf(ACR::byName("OK")), std::nullopt);
}

TEST(LocalFactorSetsTest, SharedValueStringsCrossOver) {
    const auto value = [](auto table, std::size_t ordinal) { return table[ordinal].value; };
    EXPECT_EQ(value(ACM::table(), 1), value(LFT::table(), 2));
    EXPECT_EQ(value(ACM::table(), 2), value(ACR::table(), 3));
    EXPECT_EQ(value(ACM::table(), 3), value(ACR::table(), 2));
    EXPECT_NE(value(ACM::table(), 2), value(ACM::table(), 3));
}

}  // namespace
}  // namespace vorn
