#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/LCParamName.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using LcParam = LCParamName;

constexpr Expected<LcParam> kNames[] = {
    {LCParamName::LC_PARAM_UNKNOWN, "LC_PARAM_UNKNOWN", nullptr, -1},
    {LCParamName::LC_LOCAL_LINK_SECRET, "LC_LOCAL_LINK_SECRET", "LocalLinkSecret", 0},
};

// Nothing turns a received name back into a constant.
static_assert(protocoltest::HasGetValue<LcParam>);
static_assert(!protocoltest::HasValues<LcParam> && !protocoltest::HasGetOldValue<LcParam> && !protocoltest::HasCreateText<LcParam> &&
              !protocoltest::HasCreateNumber<LcParam>);

// The launch-URL parser compares the query key exactly, so the letter case matters.
TEST(LCParamNameTest, NamesWithExactCase) {
    protocoltest::expectDeclarations<LcParam>(kNames);
    protocoltest::expectValueStrings<LcParam>(kNames);
}

}  // namespace
}  // namespace vorn
