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
        {Phase::XU2, M::VOM_INIT, 7, "verifyLocalFactorWithInit1"},
        {Phase::XU2, M::VOM_VERIFY_LF, 7, "verifyLocalFactor1"},
        {Phase::XU2, M::VOM_VERIFY_LF, 8, "verifyLocalFactorWithInit1"},
        {Phase::XU2, M::VOM_VERIFY_MESSAGE, 7, "verifyLocalFactor1"},
        {Phase::XU2, M::VOM_VERIFY_MESSAGE, 10, "verifyLocalFactorWithInit1"},
        {Phase::XU2, M::VOM_SMS_PROOFING, 10, "doSmsProofing1"},
        {Phase::XU2, M::VOM_RECOVER_PERSONAL_FACTOR, 10, "recoverLocalFactorWithInit1"},
        {Phase::XU2, M::VOM_READ, 10, "read"},
        {Phase::XU2, M::VOM_LIST, 10, "list"},
        {Phase::XU2, M::VOM_ENABLE_LOCAL_INPUT, 10, "enableLocalInput"},
        {Phase::XU2, M::VOM_DISABLE_LOCAL_INPUT, 10, "disableLocalInput"},
        {Phase::XU2, M::VOM_IDENTITY_LINK, 10, "identityLink"},
        {Phase::XU2, M::VOM_IDENTITY_LINK_WITH_INIT, 10, "identityLink"},
        {Phase::XU2, M::VOM_DELETE_IDENTITY_LINK, 10, "identityLink"},
        {Phase::XU2, M::VOM_ONE_TIME_LINK, 10, "identityLink"},
        {Phase::XU2, M::VOM_ONE_TIME_LINK_WITH_INIT, 10, "identityLink"},
        {Phase::XU2, M::VOM_REPLICA_IDENTITY_LINK, 10, "nothing"},
        {Phase::XU2, M::VOM_CREATE_MEETING_ROOM_BY_STORY, 10, "localLinkFirst"},
        {Phase::XU2, M::VOM_ENTER_MEETING_ROOM_BY_STORY, 10, "localLinkFirst"},
        {Phase::XU2, M::VOM_VORN_LOCAL_LINK, 10, "localLinkFirst"},
        {Phase::XU2, M::VOM_CHANGE, 10, "unsupported"},
        {Phase::XU2, M::VOM_DELETE, 10, "unsupported"},
        {Phase::XU2, M::VOM_LOCAL_DUAL_USE, 10, "unsupported"},
        {Phase::XU2, M::VOM_VORN_IDENTITY_LINK_END, 10, "unsupported"},
        {Phase::AOK, M::VOM_INIT, 7, "verifyLocalFactorWithInit2"},
        {Phase::AOK, M::VOM_VERIFY_LF, 7, "verifyLocalFactor2"},
        {Phase::AOK, M::VOM_VERIFY_LF, 8, "verifyLocalFactorWithInit2"},
        {Phase::AOK, M::VOM_VERIFY_MESSAGE, 7, "verifyLocalFactor2"},
        {Phase::AOK, M::VOM_SMS_PROOFING, 7, "verifyLocalFactor2"},
        {Phase::AOK, M::VOM_SMS_PROOFING, 8, "verifyLocalFactorWithInit2"},
        {Phase::AOK, M::VOM_IDENTITY_LINK_WITH_INIT, 10, "verifyLocalFactorWithInit2"},
        {Phase::AOK, M::VOM_ONE_TIME_LINK_WITH_INIT, 10, "verifyLocalFactorWithInit2"},
        {Phase::AOK, M::VOM_VORN_IDENTITY_LINK_END, 10, "identityLinkEnd"},
        {Phase::AOK, M::VOM_CREATE_MEETING_ROOM_BY_STORY, 10, "localLinkSecond"},
        {Phase::AOK, M::VOM_ENTER_MEETING_ROOM_BY_STORY, 10, "localLinkSecond"},
        {Phase::AOK, M::VOM_VORN_LOCAL_LINK, 10, "localLinkSecond"},
        {Phase::AOK, M::VOM_IDENTITY_LINK, 10, "unsupported"},
        {Phase::AOK, M::VOM_RECOVER_PERSONAL_FACTOR, 10, "unsupported"},
        {Phase::AOK, M::VOM_READ, 10, "unsupported"},
        {Phase::XUWR, M::VOM_INIT, 10, "finishInitLf"},
        {Phase::XUWR, M::VOM_VERIFY_LF, 7, "finishVerifyLocalFactor"},
        {Phase::XUWR, M::VOM_VERIFY_MESSAGE, 10, "finishVerifyLocalFactor"},
        {Phase::XUWR, M::VOM_SMS_PROOFING, 10, "finishSmsProofing"},
        {Phase::XUWR, M::VOM_VORN_LOCAL_LINK, 10, "localLinkWait"},
        {Phase::XUWR, M::EOM_VORN_LOCAL_LINK_2, 10, "localLinkWait"},
        {Phase::XUWR, M::VOM_VORN_LOCAL_LINK_WAIT, 10, "localLinkWait"},
        {Phase::XUWR, M::VOM_CONFIRM_REPLICA, 10, "localLinkWait"},
        {Phase::XUWR, M::VOM_IDENTITY_LINK, 10, "unsupported"},
        {Phase::XUWR, M::VOM_READ, 10, "unsupported"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Set::name(Set::operationFor(row.phase, E::EOP_TYPE_0_VORN_MGMT, row.method, row.outVersion)),
                  row.operation)
            << static_cast<int>(row.phase) << " " << row.method.name() << " v" << row.outVersion;
    }
}

TEST(VornCoreExtObjectDispatchTest, OtherTypesReachNoManagementOperation) {
    EXPECT_EQ(Set::operationFor(Phase::XU2, E::EOP_TYPE_2_TEMPLATE, M::VOM_INIT, 10), Set::Operation::UNSUPPORTED);
    EXPECT_EQ(Set::operationFor(Phase::XUWR, E::IDO_TYPE_XOBJECT_PARAMS, M::VOM_INIT, 10), Set::Operation::UNSUPPORTED);
    // The crypto object's factor methods come back to the management object's second half.
    EXPECT_EQ(Set::operationFor(Phase::AOK, E::EOP_TYPE_1_CRYPTO, M::VOM_AUTHENTICATED_DECRYPT_WITH_LF, 10),
              Set::Operation::VERIFY_LOCAL_FACTOR_WITH_INIT_2);
    EXPECT_EQ(Set::operationFor(Phase::AOK, E::EOP_TYPE_1_CRYPTO, M::VOM_AUTHENTICATED_DECRYPT, 10),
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
        {E::EOP_TYPE_0_VORN_MGMT, 21, {"DeleteIdentityLink", "Change", "LocalDualUse", "SmsProofing", "VerifyMessage"}},
        {E::EOP_TYPE_1_CRYPTO, 12, {"Init", "RefreshEncryptionKeys", "AuthenticatedDecryptWithReadKeyWithLf"}},
        {E::EOP_TYPE_2_TEMPLATE, 8, {"Change", "SetExecuteRight", "TemplateB"}},
        {E::EOP_TYPE_3_BROWSER_CONTROL, 6, {"Delete", "Write##BrowserVariables", "SynchronizeReplica##BrowserVariables"}},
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
    EXPECT_FALSE(VornCoreExtObjectMethods::isMethodSupported(E::EOP_TYPE_0_VORN_MGMT, M::VOM_VORN_IDENTITY_LINK_END));
    EXPECT_FALSE(VornCoreExtObjectMethods::isMethodSupported(E::EOP_TYPE_UNKNOWN, M::VOM_INIT));
}

class DispatchRunTest : public ObjectRunFixture {};

// Once installed, the core's lookup answers from the same tables, and every
// run gets its own set of objects.
TEST_F(DispatchRunTest, InstalledHandlersServeTheCoreAndEachRunGetsItsOwnObjects) {
    EXPECT_TRUE(VornCoreMath::isXObjectMethodSupported(E::EOP_TYPE_0_VORN_MGMT, M::VOM_SMS_PROOFING));
    EXPECT_FALSE(VornCoreMath::isXObjectMethodSupported(E::EOP_TYPE_3_BROWSER_CONTROL, M::VOM_SMS_PROOFING));
    auto nested = run->newVornCore();
    EXPECT_NE(&VornCoreExtObjectSet::of(VornCoreEnginePort::of(nested->getEngine()).getExtObjects()), &objects());
}

// A (type, method) that nothing serves is refused at every step, before
// anything is created.
TEST_F(DispatchRunTest, UnknownMethodIsUnsupportedAtEachStep) {
    auto record = runIdentity();
    request({action(E::EOP_TYPE_0_VORN_MGMT, M::VOM_CHANGE)});
    KELMARresponse response;
    expectRefusedBeforeAnything([&] { objects().xu2(E::EOP_TYPE_0_VORN_MGMT, M::VOM_CHANGE, *record, engine()); });
    expectRefusedBeforeAnything([&] { objects().aok(E::EOP_TYPE_0_VORN_MGMT, M::VOM_READ, *record, engine(), response); });
    expectRefusedBeforeAnything([&] { objects().xuwr(E::EOP_TYPE_0_VORN_MGMT, M::VOM_LIST, *record, engine(), response); });
    expectRefusedBeforeAnything([&] { objects().xu2(E::EOP_TYPE_2_TEMPLATE, M::VOM_INIT, *record, engine()); });
    EXPECT_EQ(record->getLastExtObjectIndex(), -1);
    EXPECT_TRUE(factorLog().empty());
}

// The link methods reach the management object's link: a first step without
// the link's settings and a wait answer before any step are refused, and the
// link keeps its initial direction.
TEST_F(DispatchRunTest, LocalLinkStepsReachTheLink) {
    auto record = runIdentity();
    KELMARresponse response;
    expectRefusedBeforeSending([&] { objects().xu2(E::EOP_TYPE_0_VORN_MGMT, M::VOM_VORN_LOCAL_LINK, *record, engine()); });
    EXPECT_EQ(objects().management().getLocalLink().getState(), VornObjectInternalStatus::OIS_INIT);
    objects().management().getLocalLink().setState(VornObjectInternalStatus::OIS_UNKNOWN);
    expectRefusedBeforeAnything(
        [&] { objects().xuwr(E::EOP_TYPE_0_VORN_MGMT, M::VOM_VORN_LOCAL_LINK_WAIT, *record, engine(), response); });
    EXPECT_EQ(objects().getLocalLink()->getAction(), VornObjectParameter::VOMP_UNKNOWN);
}

}  // namespace
}  // namespace vorn::test
