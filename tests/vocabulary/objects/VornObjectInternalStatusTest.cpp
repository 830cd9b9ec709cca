/*
 * Checks the states of VornObjectInternalStatus against one table of constants, declared names and
 * stored texts, in declaration order. Unlike a protocol vocabulary, the type must offer no
 * accessor for text or number and no lookup, so the texts are compared through a separate helper.
 * Identity is checked by comparing the constants directly.
 */
#include <gtest/gtest.h>

#include "ProtocolEnumTestSupport.h"
#include "vocabulary/objects/VornObjectInternalStatus.h"

namespace vorn {
namespace {

using protocoltest::Expected;
using ObjStatus = VornObjectInternalStatus;

constexpr Expected<ObjStatus> kStates[] = {
    {VornObjectInternalStatus::OIS_UNKNOWN, "OIS_UNKNOWN", nullptr},
    {VornObjectInternalStatus::OIS_INIT, "OIS_INIT", "init"},
    {VornObjectInternalStatus::OIS_WAIT_FOR_SECONDARY_VORN_START, "OIS_WAIT_FOR_SECONDARY_VORN_START", "WaitForSecondaryVornStart"},
    {VornObjectInternalStatus::OIS_DO_ANTI_ATTACK, "OIS_DO_ANTI_ATTACK", "DoAntiAttack"},
    {VornObjectInternalStatus::OIS_CONFIRM_MEETING_ROOM, "OIS_CONFIRM_MEETING_ROOM", "ConfirmMeetingRoom"},
    {VornObjectInternalStatus::OIS_DO_SHARED_SECRET_SYNC, "OIS_DO_SHARED_SECRET_SYNC", "DoShadedSecretSync"},
    {VornObjectInternalStatus::OIS_DO_MEETING_ROOM_COMFIRMATION, "OIS_DO_MEETING_ROOM_COMFIRMATION", "DoMeetingRoomComfirmation"},
    {VornObjectInternalStatus::OIS_MEETING_ROOM_COMFIRMED, "OIS_MEETING_ROOM_COMFIRMED", "MeetingRoomComfirmed"},
    {VornObjectInternalStatus::OIS_WAIT_FOR_LOCAL_FACTOR_VERIFICATION, "OIS_WAIT_FOR_LOCAL_FACTOR_VERIFICATION", "WaitForLocalFactorVerification"},
    {VornObjectInternalStatus::OIS_VERIFY_LOCAL_FACTOR, "OIS_VERIFY_LOCAL_FACTOR", "VerifyLocalFactor"},
    {VornObjectInternalStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, "OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION", "WaitForObjectSynchronization"},
    {VornObjectInternalStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, "OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT", "WaitForObjectSynchronizationResult"},
    {VornObjectInternalStatus::OIS_WAIT_FOR_REPLICA_FACTOR_ACK, "OIS_WAIT_FOR_REPLICA_FACTOR_ACK", "WaitForReplicaFactorSynchronizationAcknowledgment"},
    {VornObjectInternalStatus::OIS_DO_FINISH, "OIS_DO_FINISH", "DoFinish"},
    {VornObjectInternalStatus::OIS_FINISHED, "OIS_FINISHED", "Finished"},
};

// States never leave the local-link object: no text, no number, no lookup.
static_assert(protocoltest::HasValues<ObjStatus>);
// Tests for the absence of members, so adding any of the four breaks the build until this line is
// changed too.
static_assert(!protocoltest::HasGetValue<ObjStatus> && !protocoltest::HasGetOldValue<ObjStatus> && !protocoltest::HasCreateText<ObjStatus> &&
              !protocoltest::HasCreateNumber<ObjStatus>);

TEST(VornObjectInternalStatusTest, StatesInDeclarationOrder) {
    protocoltest::expectDeclarations<ObjStatus>(kStates);
    EXPECT_EQ(ObjStatus::values().front(), ObjStatus::OIS_UNKNOWN);
    EXPECT_EQ(ObjStatus::values().back(), ObjStatus::OIS_FINISHED);
    // declaration order, not the order a link passes them
    EXPECT_EQ(ObjStatus(ObjStatus::OIS_DO_SHARED_SECRET_SYNC).ordinal(), 5);
    // Ordinals start at 0 with OIS_UNKNOWN, which puts the fourteenth row at 13. A state inserted
    // before it shifts this number.
    EXPECT_EQ(ObjStatus(ObjStatus::OIS_DO_FINISH).ordinal(), 13);
    // The two are neighbours at 4 and 5, so swapping them is noticed here.
    EXPECT_LT(ObjStatus(ObjStatus::OIS_CONFIRM_MEETING_ROOM).ordinal(), ObjStatus(ObjStatus::OIS_DO_SHARED_SECRET_SYNC).ordinal());
}

TEST(VornObjectInternalStatusTest, ValueStringsDistinct) {
    // Texts cannot be derived from the names: OIS_WAIT_FOR_REPLICA_FACTOR_ACK holds
    // WaitForReplicaFactorSynchronizationAcknowledgment, and OIS_DO_SHARED_SECRET_SYNC holds
    // DoShadedSecretSync.
    protocoltest::expectDistinctValues<ObjStatus>(kStates);
    protocoltest::expectStoredValueStrings<ObjStatus>(kStates);
}

TEST(VornObjectInternalStatusTest, SameStateIsTheSameConstant) {
    const ObjStatus held = ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION;
    EXPECT_EQ(held, ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION);
    // The text of one state is the beginning of the other's, yet they are two separate states and
    // must never compare equal.
    EXPECT_NE(held, ObjStatus::OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT);
    // The explicit construction makes the left side an object of the type, as held is above.
    EXPECT_NE(ObjStatus(ObjStatus::OIS_UNKNOWN), ObjStatus::OIS_INIT);
}

}  // namespace
}  // namespace vorn
