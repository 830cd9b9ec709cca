#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreExtObjectAccessRightRecord.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/run/VornCoreLocalServer.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {
namespace {

using test::chars;
using test::expectUnsupported;
using ObjMethod = VornObjectMethod;

constexpr std::int64_t kMaxLong = std::numeric_limits<std::int64_t>::max();

template <class T>
T throughText(const T& record) {
    return Serializer::deserialize<T>(Serializer::serialize(record));
}

template <class T>
T fromTree(const MappedObject& node) {
    T record;
    record.unmap(node);
    return record;
}

TEST(VornCoreExtObjectProfileTest, FreshProfileReadsBackWithTheDefaults) {
    VornCoreExtObjectProfile fresh;
    fresh.setExtObjectType(EOPTypeName(EOPTypeName::EOP_TYPE_2_TEMPLATE));
    const auto back = throughText(fresh);
    EXPECT_EQ(back.getOffLineLocalEncryptionKeyLength(), 128);
    EXPECT_EQ(back.getLocalFactorEncryptionKeyLength(), 128);
    EXPECT_EQ(back.getOffLineReferenceHmacAlgorithmName(), std::optional<std::string>("HmacSHA256"));
    EXPECT_EQ(back.getLocalFactorHmacAlgorithm(), std::optional<std::string>("HmacSHA256"));
    EXPECT_EQ(back.getOffLineTransactionTemplate(), std::optional<std::string>(""));
    EXPECT_EQ(back.getLfLockDelay(), 0);
    EXPECT_TRUE(back.getEnabledRights().empty());
}

// The type: the stored text (any case), else the older number; neither fails.
TEST(VornCoreExtObjectProfileTest, TypeFromTextOrLegacyNumber) {
    struct Row {
        std::optional<std::string> text;
        std::optional<std::int32_t> number;
        std::optional<EOPTypeName> type;  // none: the read fails
    };
    using ObjType = EOPTypeName;
    const std::vector<Row> rows = {
        {std::string("template"), std::nullopt, ObjType(ObjType::EOP_TYPE_2_TEMPLATE)},
        {std::string("NO-SUCH-TYPE"), 0, ObjType(ObjType::EOP_TYPE_UNKNOWN)},
        {std::nullopt, 1, ObjType(ObjType::EOP_TYPE_2_TEMPLATE)},
        {std::nullopt, 0, ObjType(ObjType::EOP_TYPE_0_VORN_MGMT)},
        {std::nullopt, 7, ObjType(ObjType::EOP_TYPE_UNKNOWN)},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        MappedObject node;
        if (row.text) {
            node.add("extObjectTypeString", *row.text);
        }
        if (row.number) {
            node.add("extObjectType", *row.number);
        }
        if (!row.type) {
            expectUnsupported([&] { fromTree<VornCoreExtObjectProfile>(node); });
            continue;
        }
        const auto profile = fromTree<VornCoreExtObjectProfile>(node);
        EXPECT_EQ(profile.getExtObjectType(), row.type) << row.text.value_or("-") << " " << row.number.value_or(-9);
    }
    // An unknown type is written as a null entry and reads back unknown.
    MappedObject unknown;
    unknown.add("extObjectTypeString", std::string("NO-SUCH-TYPE"));
    const auto back = throughText(fromTree<VornCoreExtObjectProfile>(unknown));
    EXPECT_EQ(back.getExtObjectType(), std::optional<EOPTypeName>(EOPTypeName::EOP_TYPE_UNKNOWN));
}

TEST(VornCoreExtObjectProfileTest, TemplateTextSurvivesStorage) {
    VornCoreExtObjectProfile profile;
    profile.setExtObjectType(EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT));
    profile.setOffLineTransactionTemplate(std::string("Zahlung an {0} & {1}: überwiesen"));
    EXPECT_EQ(throughText(profile).getOffLineTransactionTemplate(), profile.getOffLineTransactionTemplate());
}

// A server right and a local right each keep their own half.
TEST(VornCoreExtObjectProfileTest, ServerAndLocalRightsSurviveStorage) {
    VornCoreExtObjectProfile profile;
    profile.setExtObjectType(EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT));
    profile.addObjectExecuteRight(chars("sp.a"), ObjMethod::VOM_READ);
    profile.setObjectLocalExecuteRight(chars("door"), ObjMethod::VOM_ENABLE_LOCAL_INPUT);
    const auto back = throughText(profile);
    ASSERT_EQ(back.getEnabledRights().size(), 2u);
    const auto& server = *back.getEnabledRights()[0];
    const auto& local = *back.getEnabledRights()[1];
    EXPECT_EQ(server.getEnabledMethod(), ObjMethod::VOM_READ);
    EXPECT_EQ(server.getEnabledSpid(), OptChars(chars("sp.a")));
    EXPECT_EQ(server.getLocalInputObjectMethod(), ObjMethod::VOM_UNKNOWN);
    EXPECT_FALSE(server.getLocalIndex());
    EXPECT_EQ(local.getEnabledMethod(), ObjMethod::VOM_UNKNOWN);
    EXPECT_FALSE(local.getEnabledSpid());
    EXPECT_EQ(local.getLocalInputObjectMethod(), ObjMethod::VOM_ENABLE_LOCAL_INPUT);
    EXPECT_EQ(local.getLocalIndex(), OptChars(chars("door")));
}

TEST(VornCoreExtObjectProfileTest, RightFromTheOlderMethodNumber) {
    MappedObject node;
    node.add("enabledSpid", std::string("sp.a"));
    node.add("enabledMethod", 2);
    node.add("localInputObjectMethodString", nullptr);
    EXPECT_EQ(fromTree<VornCoreExtObjectAccessRightRecord>(node).getEnabledMethod(), ObjMethod::VOM_READ);
    MappedObject neither;
    neither.add("localInputObjectMethodString", nullptr);
    expectUnsupported([&] { fromTree<VornCoreExtObjectAccessRightRecord>(neither); });
}

// Matching: the first right of the method whose spid is the requester's or the wildcard.
TEST(VornCoreExtObjectProfileTest, RightMatching) {
    VornCoreExtObjectProfile profile;
    profile.addObjectExecuteRight(chars("A"), ObjMethod::VOM_READ);
    profile.addObjectExecuteRight(chars("*"), ObjMethod::VOM_READ);
    EXPECT_EQ(profile.locateObjectExecuteRight(chars("A"), ObjMethod::VOM_READ), 0);
    EXPECT_EQ(profile.locateObjectExecuteRight(chars("B"), ObjMethod::VOM_READ), 1);
    EXPECT_EQ(profile.locateObjectExecuteRight(std::nullopt, ObjMethod::VOM_READ), 1);
    EXPECT_EQ(profile.locateObjectExecuteRight(chars("A"), ObjMethod::VOM_DELETE), -1);
    profile.deleteObjectExecuteRight(chars("B"), ObjMethod::VOM_READ);
    ASSERT_EQ(profile.getEnabledRights().size(), 1u);
    EXPECT_EQ(profile.getSpidOfObjectExecuteRight(0), OptChars(chars("A")));
    EXPECT_FALSE(profile.getSpidOfObjectExecuteRight(1));
    EXPECT_EQ(profile.getMethodOfObjectExecuteRight(1), ObjMethod::VOM_UNKNOWN);

    profile.addObjectExecuteRight(chars("A"), ObjMethod::VOM_READ);
    profile.deleteObjectExecuteRight(chars("A"), ObjMethod::VOM_READ);
    EXPECT_EQ(profile.getEnabledRights().size(), 1u);
}

// Disabling local input removes the local rights of that index and method only.
TEST(VornCoreExtObjectProfileTest, LocalRightRemoval) {
    VornCoreExtObjectProfile profile;
    profile.setObjectLocalExecuteRight(chars("door"), ObjMethod::VOM_VERIFY_LF);
    profile.setObjectLocalExecuteRight(chars("door"), ObjMethod::VOM_READ);
    profile.setObjectLocalExecuteRight(chars("gate"), ObjMethod::VOM_VERIFY_LF);
    profile.addObjectExecuteRight(chars("door"), ObjMethod::VOM_VERIFY_LF);
    profile.setObjectLocalExecuteRight(chars("door"), ObjMethod::VOM_VERIFY_LF);
    EXPECT_TRUE(profile.deleteObjectLocalExecuteRight(chars("door"), ObjMethod::VOM_VERIFY_LF));
    ASSERT_EQ(profile.getEnabledRights().size(), 3u);
    EXPECT_EQ(profile.getEnabledRights()[0]->getLocalInputObjectMethod(), ObjMethod::VOM_READ);
    EXPECT_EQ(profile.getEnabledRights()[1]->getLocalIndex(), OptChars(chars("gate")));
    EXPECT_EQ(profile.getEnabledRights()[2]->getEnabledMethod(), ObjMethod::VOM_VERIFY_LF);
    EXPECT_FALSE(profile.deleteObjectLocalExecuteRight(chars("door"), ObjMethod::VOM_VERIFY_LF));
}

// The synchronisation time stamps: never set at first, the largest value
// leaves them, 0 or less is refused.
TEST(VornCoreExtObjectRecordTest, TimeStampRules) {
    VornCoreExtObjectRecord record;
    EXPECT_EQ(record.getLastVuxSyncTimeStamp(), std::numeric_limits<std::int64_t>::min());
    const auto back = throughText(record);
    EXPECT_EQ(back.getLastVornSyncTimeStamp(), std::numeric_limits<std::int64_t>::min());

    record.setLastVuxSyncTimeStamp(1700);
    record.setLastVuxSyncTimeStamp(kMaxLong);
    EXPECT_EQ(record.getLastVuxSyncTimeStamp(), 1700);
    expectUnsupported([&] { record.setLastVuxSyncTimeStamp(0); });
    expectUnsupported([&] { record.setLastVornSyncTimeStamp(-5); });
    EXPECT_EQ(record.getLastVuxSyncTimeStamp(), 1700);
    EXPECT_EQ(record.getLastVornSyncTimeStamp(), std::numeric_limits<std::int64_t>::min());
}

TEST(VornCoreLocalServerTest, RemovingLocalInputLeavesOtherRegistrations) {
    auto mine = VornCoreIdRecord::newIdRecord();
    mine->setSpid(chars("sp.mine"));
    auto other = VornCoreIdRecord::newIdRecord();
    other->setSpid(chars("sp.other"));
    VornCoreLocalServer::addMapIndex(chars("door"), ObjMethod::VOM_READ, 0, mine);
    VornCoreLocalServer::addMapIndex(chars("door"), ObjMethod::VOM_READ, 0, other);
    VornCoreLocalServer::addMapIndex(chars("door"), ObjMethod::VOM_LIST, 0, mine);
    EXPECT_TRUE(VornCoreLocalServer::removeMapIndex(chars("door"), ObjMethod::VOM_READ, *mine));
    EXPECT_FALSE(VornCoreLocalServer::removeMapIndex(chars("door"), ObjMethod::VOM_READ, *mine));
    std::size_t left = 0;
    for (const auto& entry : VornCoreLocalServer::mapIndexSnapshot()) {
        if (entry.getLocalIndex() == OptChars(chars("door"))) {
            ++left;
        }
    }
    EXPECT_EQ(left, 2u);
    VornCoreLocalServer::removeMapIndex(chars("door"), ObjMethod::VOM_READ, *other);
    VornCoreLocalServer::removeMapIndex(chars("door"), ObjMethod::VOM_LIST, *mine);
}

}  // namespace
}  // namespace vorn
