#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/ISLType.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using S = ISLType;

constexpr Expected<S> kNames[] = {
    {ISLType::ISL_UNKNOWN, "ISL_UNKNOWN", nullptr, -1},
    {ISLType::ISL_LAC, "ISL_LAC", "LAC", 2},
    {ISLType::AKTM_UKP, "AKTM_UKP", "UCP", 3},
};

// Only written: the names have a getter and nothing reads anything back.
static_assert(protocoltest::HasGetValue<S>);
static_assert(!protocoltest::HasValues<S> && !protocoltest::HasGetOldValue<S> && !protocoltest::HasCreateText<S> &&
              !protocoltest::HasCreateNumber<S>);

TEST(ISLTypeTest, FixedNamesOfOlderVersions) {
    protocoltest::expectDeclarations<S>(kNames);
    protocoltest::expectValueStrings<S>(kNames);
}

TEST(ISLTypeTest, ReplicaKeyLengths) {
    // The server's older transcript uses 24, not the client's 5.
    EXPECT_EQ(S::SERVER_REPLICA_KEY_LENGTH, 24);
    EXPECT_EQ(S::CLIENT_REPLICA_KEY_LENGTH, 5);
}

}  // namespace
}  // namespace vorn
