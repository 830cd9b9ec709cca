#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectRunFixture.h"
#include "core/VornCoreMath.h"
#include "objects/VornCoreExtObjectMethods.h"
#include "objects/VornCoreExtObjectSet.h"
#include "protocol/messages/parts/KELMARresponse.h"

namespace vorn::test {
namespace {

using namespace shorthand;
using Phase = VornCoreExtObjectSet::Phase;
using Set = VornCoreExtObjectSet;

struct DispatchRow {
    Phase phase;
    VornObjectMethod method;
    std::int32_t outVersion;
    std::string operation;
};

// The management object's dispatch: which operation each engine step runs
// for each method, where the output version decides between the two paths.
TEST(VornCoreExtObjectDispatchTest, ManagementTableByStepMethodAndVersion) {
    const std::vector<DispatchRow> rows = {
        {Phase::XU2, ObjMethod::VOM_INIT, 7, "prepareLfInit"},
        {Phase::XU2, ObjMethod::VOM_VERIFY_LF, 7, "takeVerifyLfRequest"},
        {Phase::XU2, ObjMethod::VOM_VERIFY_LF, 8, "prepareLfInit"},
        {Phase::XU2, ObjMethod::VOM_VERIFY_MESSAGE, 7, "takeVerifyLfRequest"},
        {Phase::XU2, ObjMethod::VOM_VERIFY_MESSAGE, 10, "prepareLfInit"},
        {Phase::XU2, ObjMethod::VOM_SMS_PROOFING, 10, "addSmsBindingVector"},
        {Phase::XU2, ObjMethod::VOM_RECOVER_PERSONAL_FACTOR, 10, "startLfRecovery"},
        {Phase::XU2, ObjMethod::VOM_READ, 10, "read"},
        {Phase::XU2, ObjMethod::VOM_LIST, 10, "list"},
        {Phase::XU2, ObjMethod::VOM_ENABLE_LOCAL_INPUT, 10, "enableLocalInput"},
        {Phase::XU2, ObjMethod::VOM_DISABLE_LOCAL_INPUT, 10, "disableLocalInput"},
        {Phase::XU2, ObjMethod::VOM_IDENTITY_LINK, 10, "identityLink"},
        {Phase::XU2, ObjMethod::VOM_IDENTITY_LINK_WITH_INIT, 10, "identityLink"},
        {Phase::XU2, ObjMethod::VOM_DELETE_IDENTITY_LINK, 10, "identityLink"},
        {Phase::XU2, ObjMethod::VOM_ONE_TIME_LINK, 10, "identityLink"},
        {Phase::XU2, ObjMethod::VOM_ONE_TIME_LINK_WITH_INIT, 10, "identityLink"},
        {Phase::XU2, ObjMethod::VOM_REPLICA_IDENTITY_LINK, 10, "nothing"},
        {Phase::XU2, ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY, 10, "localLinkFirst"},
        {Phase::XU2, ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY, 10, "localLinkFirst"},
        {Phase::XU2, ObjMethod::VOM_VORN_LOCAL_LINK, 10, "localLinkFirst"},
        {Phase::XU2, ObjMethod::VOM_CHANGE, 10, "unsupported"},
        {Phase::XU2, ObjMethod::VOM_DELETE, 10, "unsupported"},
        {Phase::XU2, ObjMethod::VOM_LOCAL_DUAL_USE, 10, "unsupported"},
        {Phase::XU2, ObjMethod::VOM_VORN_IDENTITY_LINK_END, 10, "unsupported"},
        {Phase::AOK, ObjMethod::VOM_INIT, 7, "verifyOrCreateLfOnAck"},
        {Phase::AOK, ObjMethod::VOM_VERIFY_LF, 7, "verifyLfOnAck"},
        {Phase::AOK, ObjMethod::VOM_VERIFY_LF, 8, "verifyOrCreateLfOnAck"},
        {Phase::AOK, ObjMethod::VOM_VERIFY_MESSAGE, 7, "verifyLfOnAck"},
        {Phase::AOK, ObjMethod::VOM_SMS_PROOFING, 7, "verifyLfOnAck"},
        {Phase::AOK, ObjMethod::VOM_SMS_PROOFING, 8, "verifyOrCreateLfOnAck"},
        {Phase::AOK, ObjMethod::VOM_IDENTITY_LINK_WITH_INIT, 10, "verifyOrCreateLfOnAck"},
        {Phase::AOK, ObjMethod::VOM_ONE_TIME_LINK_WITH_INIT, 10, "verifyOrCreateLfOnAck"},
        {Phase::AOK, ObjMethod::VOM_VORN_IDENTITY_LINK_END, 10, "identityLinkEnd"},
        {Phase::AOK, ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY, 10, "localLinkSecond"},
        {Phase::AOK, ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY, 10, "localLinkSecond"},
        {Phase::AOK, ObjMethod::VOM_VORN_LOCAL_LINK, 10, "localLinkSecond"},
        {Phase::AOK, ObjMethod::VOM_IDENTITY_LINK, 10, "unsupported"},
        {Phase::AOK, ObjMethod::VOM_RECOVER_PERSONAL_FACTOR, 10, "unsupported"},
        {Phase::AOK, ObjMethod::VOM_READ, 10, "unsupported"},
        {Phase::XUWR, ObjMethod::VOM_INIT, 10, "finishInitLf"},
        {Phase::XUWR, ObjMethod::VOM_VERIFY_LF, 7, "finishVerifyLocalFactor"},
        {Phase::XUWR, ObjMethod::VOM_VERIFY_MESSAGE, 10, "finishVerifyLocalFactor"},
        {Phase::XUWR, ObjMethod::VOM_SMS_PROOFING, 10, "finishSmsProofing"},
        {Phase::XUWR, ObjMethod::VOM_VORN_LOCAL_LINK, 10, "localLinkWait"},
        {Phase::XUWR, ObjMethod::EOM_VORN_LOCAL_LINK_2, 10, "localLinkWait"},
        {Phase::XUWR, ObjMethod::VOM_VORN_LOCAL_LINK_WAIT, 10, "localLinkWait"},
        {Phase::XUWR, ObjMethod::VOM_CONFIRM_REPLICA, 10, "localLinkWait"},
        {Phase::XUWR, ObjMethod::VOM_IDENTITY_LINK, 10, "unsupported"},
        {Phase::XUWR, ObjMethod::VOM_READ, 10, "unsupported"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Set::name(Set::operationFor(row.phase, ObjType::EOP_TYPE_0_VORN_MGMT, row.method, row.outVersion)),
                  row.operation)
            << static_cast<int>(row.phase) << " " << row.method.name() << " v" << row.outVersion;
    }
}

TEST(VornCoreExtObjectDispatchTest, OtherTypesReachNoManagementOperation) {
    EXPECT_EQ(Set::operationFor(Phase::XU2, ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT, 10), Set::Operation::UNSUPPORTED);
    EXPECT_EQ(Set::operationFor(Phase::XUWR, ObjType::IDO_TYPE_XOBJECT_PARAMS, ObjMethod::VOM_INIT, 10), Set::Operation::UNSUPPORTED);
    // The crypto object's factor methods come back to the management object's second half.
    EXPECT_EQ(Set::operationFor(Phase::AOK, ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_LF, 10),
              Set::Operation::VERIFY_OR_CREATE_LF_ON_ACK);
    EXPECT_EQ(Set::operationFor(Phase::AOK, ObjType::EOP_TYPE_1_CRYPTO, ObjMethod::VOM_AUTHENTICATED_DECRYPT, 10),
              Set::Operation::UNSUPPORTED);
}

// The handlers' tables: exactly 21, 12, 8 and 6 methods.
TEST(VornCoreExtObjectDispatchTest, MethodTablesOfTheFourHandlers) {
    struct Row {
        EOPTypeName type;
        std::size_t count;
        std::vector<std::string> someMethods;
    };
    const std::vector<Row> rows = {
        {ObjType::EOP_TYPE_0_VORN_MGMT, 21, {"DeleteIdentityLink", "Change", "LocalDualUse", "SmsProofing", "VerifyMessage"}},
        {ObjType::EOP_TYPE_1_CRYPTO, 12, {"Init", "RefreshEncryptionKeys", "AuthenticatedDecryptWithReadKeyWithLf"}},
        {ObjType::EOP_TYPE_2_TEMPLATE, 8, {"Change", "SetExecuteRight", "TemplateB"}},
        {ObjType::EOP_TYPE_3_BROWSER_CONTROL, 6, {"Delete", "Write##BrowserVariables", "SynchronizeReplica##BrowserVariables"}},
    };
    for (const auto& row : rows) {
        std::size_t count = 0;
        for (const auto method : VornObjectMethod::values()) {
            count += VornCoreExtObjectMethods::isMethodSupported(row.type, method) ? 1 : 0;
        }
        EXPECT_EQ(count, row.count) << row.type.name();
        for (const auto& wire : row.someMethods) {
            EXPECT_TRUE(VornCoreExtObjectMethods::isMethodSupported(row.type, VornObjectMethod::create(wire)))
                << row.type.name() << " " << wire;
        }
    }
    EXPECT_FALSE(VornCoreExtObjectMethods::isMethodSupported(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_VORN_IDENTITY_LINK_END));
    EXPECT_FALSE(VornCoreExtObjectMethods::isMethodSupported(ObjType::EOP_TYPE_UNKNOWN, ObjMethod::VOM_INIT));
}

class DispatchRunTest : public ObjectRunFixture {};

// Once installed, the core's lookup answers from the same tables, and every
// run gets its own set of objects.
TEST_F(DispatchRunTest, InstalledHandlersServeTheCoreAndEachRunGetsItsOwnObjects) {
    EXPECT_TRUE(VornCoreMath::isXObjectMethodSupported(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_SMS_PROOFING));
    EXPECT_FALSE(VornCoreMath::isXObjectMethodSupported(ObjType::EOP_TYPE_3_BROWSER_CONTROL, ObjMethod::VOM_SMS_PROOFING));
    auto nested = run->newVornCore();
    EXPECT_NE(&VornCoreExtObjectSet::of(VornCoreEnginePort::of(nested->getEngine()).getExtObjects()), &objects());
}

// A (type, method) that nothing serves is refused at every step, before
// anything is created.
TEST_F(DispatchRunTest, UnknownMethodIsUnsupportedAtEachStep) {
    auto record = runIdentity();
    request({action(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_CHANGE)});
    KELMARresponse response;
    expectRefusedBeforeAnything([&] { objects().xu2(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_CHANGE, *record, engine()); });
    expectRefusedBeforeAnything([&] { objects().aok(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_READ, *record, engine(), response); });
    expectRefusedBeforeAnything([&] { objects().xuwr(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_LIST, *record, engine(), response); });
    expectRefusedBeforeAnything([&] { objects().xu2(ObjType::EOP_TYPE_2_TEMPLATE, ObjMethod::VOM_INIT, *record, engine()); });
    EXPECT_EQ(record->getLastExtObjectIndex(), -1);
    EXPECT_TRUE(factorLog().empty());
}

// The link methods reach the management object's link: a first step without
// the link's settings and a wait answer before any step are refused, and the
// link keeps its initial direction.
TEST_F(DispatchRunTest, LocalLinkStepsReachTheLink) {
    auto record = runIdentity();
    KELMARresponse response;
    expectRefusedBeforeSending([&] { objects().xu2(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_VORN_LOCAL_LINK, *record, engine()); });
    EXPECT_EQ(objects().management().getLocalLink().getState(), VornObjectInternalStatus::OIS_INIT);
    objects().management().getLocalLink().setState(VornObjectInternalStatus::OIS_UNKNOWN);
    expectRefusedBeforeAnything(
        [&] { objects().xuwr(ObjType::EOP_TYPE_0_VORN_MGMT, ObjMethod::VOM_VORN_LOCAL_LINK_WAIT, *record, engine(), response); });
    EXPECT_EQ(objects().getLocalLink()->getAction(), VornObjectParameter::VOMP_UNKNOWN);
}

}  // namespace
}  // namespace vorn::test
