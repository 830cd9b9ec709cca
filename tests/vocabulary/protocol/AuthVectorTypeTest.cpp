#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/protocol/AuthVectorType.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using protocoltest::NumberCase;
using protocoltest::TextCase;
using VecType = AuthVectorType;

constexpr Expected<VecType> kItems[] = {
    {AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN, "AUTH_VECTOR_ITEM_UNKNOWN", nullptr, -1},
    {AuthVectorType::AUTH_VECTOR_ITEM_CORE_BINDING, "AUTH_VECTOR_ITEM_CORE_BINDING", "CORE/Binding", 0},
    {AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, "AUTH_VECTOR_ITEM_PERSONAL_FACTOR", "VPO/LocalFactor", 1},
    {AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR, "AUTH_VECTOR_ITEM_COMFORT_FACTOR", "VPO/ComfortFactor", 2},
    {AuthVectorType::AUTH_VECTOR_ITEM_CORE_ATTACK_CHECK, "AUTH_VECTOR_ITEM_CORE_ATTACK_CHECK", "CORE/AttackCheck", 3},
    {AuthVectorType::AUTH_VECTOR_ITEM_CORE_ANTICOPY, "AUTH_VECTOR_ITEM_CORE_ANTICOPY", "CORE/Anticopy", 4},
    {AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, "AUTH_VECTOR_ITEM_LOCAL_LINK_K", "VPO/LocalLinkK", 5},
    {AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_PK, "AUTH_VECTOR_ITEM_LOCAL_LINK_PK", "VPO/LocalLinkPK", 6},
    {AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK, "AUTH_VECTOR_ITEM_CORE_HW_CHECK", "CORE/HwCheck", 7},
    {AuthVectorType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR, "AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR", "VPO/NewPersonalFactor", 8},
    {AuthVectorType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR, "AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR", "VPO/NewComfortFactor", 9},
    {AuthVectorType::AUTH_VECTOR_ITEM_OLD_PERSONAL_FACTOR, "AUTH_VECTOR_ITEM_OLD_PERSONAL_FACTOR", "VPO/OldPersonalFactor", 8},
    {AuthVectorType::AUTH_VECTOR_ITEM_OLD_COMFORT_FACTOR, "AUTH_VECTOR_ITEM_OLD_COMFORT_FACTOR", "VPO/OldComfortFactor", 9},
    {AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_PERSONAL_FACTOR, "AUTH_VECTOR_ITEM_REPLICA_PERSONAL_FACTOR", "VPO/ReplicaPersonalFactor", 10},
    {AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_COMFORT_FACTOR, "AUTH_VECTOR_ITEM_REPLICA_COMFORT_FACTOR", "VPO/ReplicaComfortFactor", 11},
    {AuthVectorType::AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH, "AUTH_VECTOR_ITEM_CORE_OFF_LINE_AUTH", "CORE/OffLineAuth", 12},
    {AuthVectorType::AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH, "AUTH_VECTOR_ITEM_CORE_NEW_OFF_LINE_AUTH", "CORE/NewOffLineAuth", 13},
    {AuthVectorType::AUTH_VECTOR_ITEM_CORE_HW_CHECK_UPGRADE, "AUTH_VECTOR_ITEM_CORE_HW_CHECK_UPGRADE", "CORE/HwCheckUpgrade", 14},
    {AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_SOCKET_PERSONAL_FACTOR, "AUTH_VECTOR_ITEM_REPLICA_SOCKET_PERSONAL_FACTOR", "VPO/ReplicaSocketPersonalFactor", 15},
    {AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_SOCKET_COMFORT_FACTOR, "AUTH_VECTOR_ITEM_REPLICA_SOCKET_COMFORT_FACTOR", "VPO/ReplicaSocketComfortFactor", 16},
    {AuthVectorType::AUTH_VECTOR_ITEM_CORE_TLS_CERTIFICATE_BINDING, "AUTH_VECTOR_ITEM_CORE_TLS_CERTIFICATE_BINDING", "CORE/TlsCertBinding", -100},
    {AuthVectorType::AUTH_VECTOR_ITEM_CORE_R3_TLS_CERTIFICATE, "AUTH_VECTOR_ITEM_CORE_R3_TLS_CERTIFICATE", "CORE/R3TlsCertificate", -100},
    {AuthVectorType::AUTH_VECTOR_ITEM_SMS_BINDING, "AUTH_VECTOR_ITEM_SMS_BINDING", "VPO/SmsBinding", -100},
    {AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR, "AUTH_VECTOR_ITEM_REPLICA_FACTOR", "VPO/ReplicaFactor", -100},
    {AuthVectorType::AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR, "AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR", "VPO/NewReplicaFactor", -100},
    {AuthVectorType::AUTH_VECTOR_ITEM_OLD_REPLICA_FACTOR, "AUTH_VECTOR_ITEM_OLD_REPLICA_FACTOR", "VPO/OldReplicaFactor", -100},
    {AuthVectorType::AUTH_VECTOR_ITEM_REVOKED_REPLICA_FACTOR, "AUTH_VECTOR_ITEM_REVOKED_REPLICA_FACTOR", "VPO/RevokedReplicaFactor", -100},
    {AuthVectorType::AUTH_VECTOR_UNUSED, "AUTH_VECTOR_UNUSED", "UNUSED", INT32_MIN},
};

static_assert(protocoltest::HasValues<VecType> && protocoltest::HasGetValue<VecType> && protocoltest::HasGetOldValue<VecType> &&
              protocoltest::HasCreateText<VecType> && protocoltest::HasCreateNumber<VecType>);

TEST(AuthVectorTypeTest, ConstantsValuesAndNumbers) {
    protocoltest::expectDeclarations<VecType>(kItems);
    EXPECT_EQ(VecType::values().front(), VecType::AUTH_VECTOR_ITEM_UNKNOWN);
    EXPECT_EQ(VecType::values().back(), VecType::AUTH_VECTOR_UNUSED);
    protocoltest::expectValueStrings<VecType>(kItems);
    protocoltest::expectLegacyNumbers<VecType>(kItems);
    protocoltest::expectDistinctValues<VecType>(kItems);
    EXPECT_EQ(VecType(VecType::AUTH_VECTOR_UNUSED).getOldValue(), -2147483647 - 1);
}

TEST(AuthVectorTypeTest, EveryValueInAnyCaseLeadsBack) {
    protocoltest::expectEveryValueMapsBack<VecType>(kItems);
    protocoltest::expectDeclaredNamesAreNoValues<VecType>(kItems);
}

TEST(AuthVectorTypeTest, LookupByText) {
    constexpr TextCase<VecType> cases[] = {
        {"small letters", "core/binding", VecType::AUTH_VECTOR_ITEM_CORE_BINDING},
        {"placeholder, small letters", "unused", VecType::AUTH_VECTOR_UNUSED},
        {"anticopy with its small c", "CORE/Anticopy", VecType::AUTH_VECTOR_ITEM_CORE_ANTICOPY},
        // only the whole item, group included, matches
        {"absent", std::nullopt, VecType::AUTH_VECTOR_ITEM_UNKNOWN},
        {"empty", "", VecType::AUTH_VECTOR_ITEM_UNKNOWN},
        {"declared name", "AUTH_VECTOR_ITEM_PERSONAL_FACTOR", VecType::AUTH_VECTOR_ITEM_UNKNOWN},
        {"without its group", "Binding", VecType::AUTH_VECTOR_ITEM_UNKNOWN},
        {"other group", "VPO/Binding", VecType::AUTH_VECTOR_ITEM_UNKNOWN},
        {"leading blank", " CORE/Binding", VecType::AUTH_VECTOR_ITEM_UNKNOWN},
        {"trailing blank", "CORE/Binding ", VecType::AUTH_VECTOR_ITEM_UNKNOWN},
        {"with secondary index", "VPO/LocalFactor##3", VecType::AUTH_VECTOR_ITEM_UNKNOWN},
    };
    protocoltest::expectTextCases<VecType>(cases);
}

TEST(AuthVectorTypeTest, LookupByLegacyNumber) {
    constexpr NumberCase<VecType> cases[] = {
        {"0", 0, VecType::AUTH_VECTOR_ITEM_CORE_BINDING},
        {"7", 7, VecType::AUTH_VECTOR_ITEM_CORE_HW_CHECK},
        {"shared 8 finds the new personal factor", 8, VecType::AUTH_VECTOR_ITEM_NEW_PERSONAL_FACTOR},
        {"shared 9 finds the new comfort factor", 9, VecType::AUTH_VECTOR_ITEM_NEW_COMFORT_FACTOR},
        {"16", 16, VecType::AUTH_VECTOR_ITEM_REPLICA_SOCKET_COMFORT_FACTOR},
        {"own number of the fallback", -1, VecType::AUTH_VECTOR_ITEM_UNKNOWN},
        {"none carries 17", 17, VecType::AUTH_VECTOR_ITEM_UNKNOWN},
        {"mark for none finds the first", -100, VecType::AUTH_VECTOR_ITEM_CORE_TLS_CERTIFICATE_BINDING},
        {"smallest int", INT32_MIN, VecType::AUTH_VECTOR_UNUSED},
    };
    protocoltest::expectNumberCases<VecType>(cases);
    protocoltest::expectNumbersFindFirst<VecType>(kItems);
}

// Exactly the two older-factor items and ordinals 21 to 26 are lost when read
// back from their own legacy number.
TEST(AuthVectorTypeTest, ItemsNotFoundFromTheirOwnNumber) {
    std::set<std::string_view> lost;
    for (const VecType item : VecType::values()) {
        if (VecType::create(item.getOldValue()) != item) {
            lost.insert(item.name());
        }
    }
    const std::set<std::string_view> expected{
        "AUTH_VECTOR_ITEM_OLD_PERSONAL_FACTOR", "AUTH_VECTOR_ITEM_OLD_COMFORT_FACTOR",
        "AUTH_VECTOR_ITEM_CORE_R3_TLS_CERTIFICATE", "AUTH_VECTOR_ITEM_SMS_BINDING",
        "AUTH_VECTOR_ITEM_REPLICA_FACTOR", "AUTH_VECTOR_ITEM_NEW_REPLICA_FACTOR",
        "AUTH_VECTOR_ITEM_OLD_REPLICA_FACTOR", "AUTH_VECTOR_ITEM_REVOKED_REPLICA_FACTOR",
    };
    EXPECT_EQ(lost, expected);
}

}  // namespace
}  // namespace vorn
