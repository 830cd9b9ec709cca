#include <gtest/gtest.h>

#include "ConstantSetTestSupport.h"
#include "vocabulary/protocol/SessionStateType.h"
#include "vocabulary/protocol/VuxCoreEventType.h"

namespace vorn {
namespace {

using namespace constanttest;  // NOLINT: the table vocabulary of these tests

using VCE = VuxCoreEventType;
using SST = SessionStateType;

constexpr Row<VCE> kEvents[] = {
    {VCE::UNKNOWN, fixed("UNKNOWN"), absent, -1},
    {VCE::VCE_1, chosen, chosen, 0},
    {VCE::VCE_2, chosen, chosen, 1},
    {VCE::VCE_3, chosen, chosen, 2},
    {VCE::VCE_4, chosen, chosen, 3},
    {VCE::VCE_5, chosen, chosen, 4},
    {VCE::VCE_6, chosen, chosen, 5},
    {VCE::VCE_7, chosen, chosen, 6},
    {VCE::VCE_8, chosen, chosen, 7},
    {VCE::VCE_9, chosen, chosen, 8},
    {VCE::VCE_10, chosen, chosen, 9},
    {VCE::VCE_11, chosen, chosen, 10},
    {VCE::VCE_12, chosen, chosen, 11},
    {VCE::VCE_13, chosen, chosen, 12},
    {VCE::VCE_14, chosen, chosen, 13},
    {VCE::VCE_15, chosen, chosen, 14},
    {VCE::VCE_16, chosen, chosen, 15},
    {VCE::VCE_17, chosen, chosen, 16},
    {VCE::VCE_18, chosen, chosen, 17},
    {VCE::VCE_19, chosen, chosen, 18},
    {VCE::VCE_20, chosen, chosen, 19},
    {VCE::VCE_21, chosen, chosen, 20},
    {VCE::VCE_22, chosen, chosen, 21},
    {VCE::VCE_23, chosen, chosen, 22},
};
// "none" is the first defined state, not the undefined one.
constexpr Row<SST> kStates[] = {
    {SST::UNKNOWN, fixed("UNKNOWN"), absent, -1},
    {SST::SST_NONE, chosen, fixed("none"), 0},
    {SST::SST_WORKING, chosen, fixed("working"), 1},
    {SST::SST_ERROR, chosen, fixed("error"), 2},
    {SST::SST_START, chosen, fixed("start"), 3},
    {SST::SST_FINISHED, chosen, fixed("finished"), 4},
    {SST::SST_ACTIVE, chosen, fixed("active"), 5},
    {SST::SST_7, chosen, chosen, 6},
    {SST::SST_8, chosen, chosen, 7},
    {SST::SST_9, chosen, chosen, 8},
    {SST::SST_END, chosen, fixed("end"), 9},
    {SST::SST_11, chosen, chosen, 10},
    {SST::SST_12, chosen, chosen, 11},
    {SST::SST_13, chosen, chosen, 12},
    {SST::SST_14, chosen, chosen, 13},
    {SST::SST_15, chosen, chosen, 14},
    {SST::SST_16, chosen, chosen, 15},
    {SST::SST_17, chosen, chosen, 16},
    {SST::SST_18, chosen, chosen, 17},
};

const bool kRegistered = constanttest::registerSet<VCE>("VuxCoreEventType", kEvents) &&
                         constanttest::registerSet<SST>("SessionStateType", kStates);

TEST(ServerEventSetsTest, VuxCoreEventType) {
    constanttest::expectConstantSet<VCE>(kRegistered, kEvents, Text::Name);
    EXPECT_EQ(VCE(VCE::UNKNOWN).toString(), "UNKNOWN");
}

TEST(ServerEventSetsTest, SessionStateType) {
    constanttest::expectConstantSet<SST>(kRegistered, kStates, Text::Value);
    EXPECT_EQ(SST(SST::SST_WORKING).toString(), "working");
    EXPECT_EQ(SST(SST::UNKNOWN).toString(), std::nullopt);
    EXPECT_EQ(nameOf(SST::byName("none")), std::nullopt);
    EXPECT_EQ(nameOf(SST::byName("working")), std::nullopt);
    EXPECT_EQ(nameOf(SST::byName("UNKNOWN")), "UNKNOWN");
}

}  // namespace
}  // namespace vorn
