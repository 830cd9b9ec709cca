#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/LCParamName.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using L = LCParamName;

constexpr Expected<L> kNames[] = {
    {LCParamName::LC_PARAM_UNKNOWN, "LC_PARAM_UNKNOWN", nullptr, -1},
    {LCParamName::LC_LOCAL_LINK_SECRET, "LC_LOCAL_LINK_SECRET", "LocalLinkSecret", 0},
};

// Nothing turns a received name back into a constant.
static_assert(protocoltest::HasGetValue<L>);
static_assert(!protocoltest::HasValues<L> && !protocoltest::HasGetOldValue<L> && !protocoltest::HasCreateText<L> &&
              !protocoltest::HasCreateNumber<L>);

// The launch-URL parser compares the query key exactly, so the letter case matters.
TEST(LCParamNameTest, NamesWithExactCase) {
    protocoltest::expectDeclarations<L>(kNames);
    protocoltest::expectValueStrings<L>(kNames);
}

}  // namespace
}  // namespace vorn
