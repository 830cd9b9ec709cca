#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The states of the local-link process. Internal to the local-link object: held
// and compared as constants and switched on by ordinal, never written, sent or
// read from text, so the value strings have no getter.
#define VORN_OBJECT_INTERNAL_STATUS_ROWS(X)                                                 \
    X(OIS_UNKNOWN, nullptr)                                                                 \
    X(OIS_INIT, "init")                                                                     \
    X(OIS_WAIT_FOR_SECONDARY_VORN_START, "WaitForSecondaryVornStart")                       \
    X(OIS_DO_ANTI_ATTACK, "DoAntiAttack")                                                   \
    X(OIS_CONFIRM_MEETING_ROOM, "ConfirmMeetingRoom")                                       \
    X(OIS_DO_SHARED_SECRET_SYNC, "DoShadedSecretSync")                                      \
    X(OIS_DO_MEETING_ROOM_COMFIRMATION, "DoMeetingRoomComfirmation")                        \
    X(OIS_MEETING_ROOM_COMFIRMED, "MeetingRoomComfirmed")                                   \
    X(OIS_WAIT_FOR_LOCAL_FACTOR_VERIFICATION, "WaitForLocalFactorVerification")             \
    X(OIS_VERIFY_LOCAL_FACTOR, "VerifyLocalFactor")                                         \
    X(OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION, "WaitForObjectSynchronization")                  \
    X(OIS_WAIT_FOR_OBJECT_SYNCHRONIZATION_RESULT, "WaitForObjectSynchronizationResult")     \
    X(OIS_WAIT_FOR_REPLICA_FACTOR_ACK, "WaitForReplicaFactorSynchronizationAcknowledgment") \
    X(OIS_DO_FINISH, "DoFinish")                                                            \
    X(OIS_FINISHED, "Finished")

enum class VornObjectInternalStatusId : std::uint8_t { VORN_OBJECT_INTERNAL_STATUS_ROWS(VORN_ENUM_ID) };

class VornObjectInternalStatus
    : public EnumBase<VornObjectInternalStatus, VornObjectInternalStatusId, EnumValueRow> {
public:
    using enum VornObjectInternalStatusId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();
};

}  // namespace vorn
