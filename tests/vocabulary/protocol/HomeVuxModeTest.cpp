#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/HomeVuxMode.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using protocoltest::TextCase;
using HomeMode = HomeVuxMode;

constexpr Expected<HomeMode> kModes[] = {
    {HomeVuxMode::HOME_VUX_MODE_NONE, "HOME_VUX_MODE_NONE", "HV-NONE"},
    {HomeVuxMode::HOME_VUX_MODE_ACTIVE, "HOME_VUX_MODE_ACTIVE", "HV-ACTIVE"},
    {HomeVuxMode::HOME_VUX_MODE_PASSIVE, "HOME_VUX_MODE_PASSIVE", "HV-PASSIVE"},
};

static_assert(protocoltest::HasValues<HomeMode> && protocoltest::HasGetValue<HomeMode> && protocoltest::HasCreateText<HomeMode>);
static_assert(!protocoltest::HasGetOldValue<HomeMode> && !protocoltest::HasCreateNumber<HomeMode>);

TEST(HomeVuxModeTest, ModesAndValues) {
    protocoltest::expectDeclarations<HomeMode>(kModes);
    protocoltest::expectValueStrings<HomeMode>(kModes);
    protocoltest::expectEveryValueMapsBack<HomeMode>(kModes);
    protocoltest::expectValuesIsAFreshList<HomeMode>(HomeMode::HOME_VUX_MODE_PASSIVE);
}

// The real mode NONE is the fallback: an unknown text reads as no home server.
TEST(HomeVuxModeTest, LookupFallsBackToNone) {
    constexpr TextCase<HomeMode> cases[] = {
        {"active, capitals", "HV-ACTIVE", HomeMode::HOME_VUX_MODE_ACTIVE},
        {"active, small letters", "hv-active", HomeMode::HOME_VUX_MODE_ACTIVE},
        {"active, mixed", "Hv-AcTiVe", HomeMode::HOME_VUX_MODE_ACTIVE},
        {"passive", "HV-PASSIVE", HomeMode::HOME_VUX_MODE_PASSIVE},
        {"none", "HV-NONE", HomeMode::HOME_VUX_MODE_NONE},
        {"absent", std::nullopt, HomeMode::HOME_VUX_MODE_NONE},
        {"empty", "", HomeMode::HOME_VUX_MODE_NONE},
        {"trailing blank", "HV-ACTIVE ", HomeMode::HOME_VUX_MODE_NONE},
        {"without prefix", "ACTIVE", HomeMode::HOME_VUX_MODE_NONE},
        {"declared name", "HOME_VUX_MODE_ACTIVE", HomeMode::HOME_VUX_MODE_NONE},
    };
    protocoltest::expectTextCases<HomeMode>(cases);
}

}  // namespace
}  // namespace vorn
