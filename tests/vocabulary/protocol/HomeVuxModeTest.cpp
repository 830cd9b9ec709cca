#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/HomeVuxMode.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using protocoltest::TextCase;
using H = HomeVuxMode;

constexpr Expected<H> kModes[] = {
    {HomeVuxMode::HOME_VUX_MODE_NONE, "HOME_VUX_MODE_NONE", "HV-NONE"},
    {HomeVuxMode::HOME_VUX_MODE_ACTIVE, "HOME_VUX_MODE_ACTIVE", "HV-ACTIVE"},
    {HomeVuxMode::HOME_VUX_MODE_PASSIVE, "HOME_VUX_MODE_PASSIVE", "HV-PASSIVE"},
};

static_assert(protocoltest::HasValues<H> && protocoltest::HasGetValue<H> && protocoltest::HasCreateText<H>);
static_assert(!protocoltest::HasGetOldValue<H> && !protocoltest::HasCreateNumber<H>);

TEST(HomeVuxModeTest, ModesAndValues) {
    protocoltest::expectDeclarations<H>(kModes);
    protocoltest::expectValueStrings<H>(kModes);
    protocoltest::expectEveryValueMapsBack<H>(kModes);
    protocoltest::expectValuesIsAFreshList<H>(H::HOME_VUX_MODE_PASSIVE);
}

// The real mode NONE is the fallback: an unknown text reads as no home server.
TEST(HomeVuxModeTest, LookupFallsBackToNone) {
    constexpr TextCase<H> cases[] = {
        {"active, capitals", "HV-ACTIVE", H::HOME_VUX_MODE_ACTIVE},
        {"active, small letters", "hv-active", H::HOME_VUX_MODE_ACTIVE},
        {"active, mixed", "Hv-AcTiVe", H::HOME_VUX_MODE_ACTIVE},
        {"passive", "HV-PASSIVE", H::HOME_VUX_MODE_PASSIVE},
        {"none", "HV-NONE", H::HOME_VUX_MODE_NONE},
        {"absent", std::nullopt, H::HOME_VUX_MODE_NONE},
        {"empty", "", H::HOME_VUX_MODE_NONE},
        {"trailing blank", "HV-ACTIVE ", H::HOME_VUX_MODE_NONE},
        {"without prefix", "ACTIVE", H::HOME_VUX_MODE_NONE},
        {"declared name", "HOME_VUX_MODE_ACTIVE", H::HOME_VUX_MODE_NONE},
    };
    protocoltest::expectTextCases<H>(cases);
}

}  // namespace
}  // namespace vorn
