#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/ISLType.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using IslType = ISLType;

constexpr Expected<IslType> kNames[] = {
    {ISLType::ISL_UNKNOWN, "ISL_UNKNOWN", nullptr, -1},
    {ISLType::ISL_LAC, "ISL_LAC", "LAC", 2},
    {ISLType::AKTM_UKP, "AKTM_UKP", "UCP", 3},
};

// Only written: the names have a getter and nothing reads anything back.
static_assert(protocoltest::HasGetValue<IslType>);
static_assert(!protocoltest::HasValues<IslType> && !protocoltest::HasGetOldValue<IslType> && !protocoltest::HasCreateText<IslType> &&
              !protocoltest::HasCreateNumber<IslType>);

TEST(ISLTypeTest, FixedNamesOfOlderVersions) {
    protocoltest::expectDeclarations<IslType>(kNames);
    protocoltest::expectValueStrings<IslType>(kNames);
}

TEST(ISLTypeTest, ReplicaKeyLengths) {
    // The server's older transcript uses 24, not the client's 5.
    EXPECT_EQ(IslType::SERVER_REPLICA_KEY_LENGTH, 24);
    EXPECT_EQ(IslType::CLIENT_REPLICA_KEY_LENGTH, 5);
}

}  // namespace
}  // namespace vorn
