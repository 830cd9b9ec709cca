#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/AOType.h"

namespace vorn {
namespace {

using protocoltest::Expected;

constexpr Expected<AOType> kKinds[] = {
    {AOType::AO_UNKNOWN, "AO_UNKNOWN", nullptr},
    {AOType::AO_INIT, "AO_INIT", "init"},
    {AOType::AO_OPEN, "AO_OPEN", "open"},
    {AOType::AO_CHANGE, "AO_CHANGE", "change"},
    {AOType::AO_DELETE, "AO_DELETE", "delete"},
    {AOType::AO_REINIT, "AO_REINIT", "reinit"},
    {AOType::AO_RECHANGE, "AO_RECHANGE", "rechange"},
    {AOType::AO_XUSE, "AO_XUSE", "exuse"},
    {AOType::AO_OTP_VERIFICATION, "AO_OTP_VERIFICATION", "OTPverification"},
    {AOType::AO_FORCED_OPEN, "AO_FORCED_OPEN", "forcedOpen"},
    {AOType::AO_FORCED_XUSE, "AO_FORCED_XUSE", "forcedExuse"},
    {AOType::AIO_ACHANGE, "AIO_ACHANGE", "autoChange"},
    {AOType::AIO_SECONDARY_LINK, "AIO_SECONDARY_LINK", "secondaryLink"},
    {AOType::AIO_NONE, "AIO_NONE", "none"},
    {AOType::AIO_SECONDARY_XUSE, "AIO_SECONDARY_XUSE", "secondaryXuse"},
};

// Kinds are used by identity and ordinal only.
static_assert(protocoltest::HasValues<AOType>);
static_assert(!protocoltest::HasGetValue<AOType> && !protocoltest::HasGetOldValue<AOType> &&
              !protocoltest::HasCreateText<AOType> && !protocoltest::HasCreateNumber<AOType>);

TEST(AOTypeTest, KindsAndTheirValueStrings) {
    protocoltest::expectDeclarations<AOType>(kKinds);
    protocoltest::expectDistinctValues<AOType>(kKinds);
    protocoltest::expectStoredValueStrings<AOType>(kKinds);
}

}  // namespace
}  // namespace vorn
