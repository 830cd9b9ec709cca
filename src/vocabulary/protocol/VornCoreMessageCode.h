#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// What the core asks the user workflow to tell the user. The short value is a
// tag for log lines and the login history only; it is never sent and never
// read back, so there is no lookup. "MI" is carried by two constants. The
// last six say more than "KO" where the run knows more: the server refused
// the change of an identity, a re-change came for an identity still valid, a
// server's text was not UTF-8; a local link ended because the other device
// cancelled it, because a personal code entered for it was wrong, or because
// it failed on the other device.
#define VORN_CORE_MESSAGE_CODE_ROWS(X)                  \
    X(UNKNOWN, nullptr)                                 \
    X(OK, "OK")                                         \
    X(KO, "KO")                                         \
    X(NOT_ACCPTED_BY_USER, "NAU")                       \
    X(ATTACK_WARNING, "AW")                             \
    X(UCOMPATIBLE_VORN_STORE_VERSION, "UMV")            \
    X(READ_DATA_FAILURE, "RDF")                         \
    X(VORN_STORE_READ_ERROR, "MRE")                     \
    X(VORN_STORE_WRITE_ERROR, "MWE")                    \
    X(VORN_STORE_INITIALIZATION, "MI")                  \
    X(FAKED_SERVICE_PROVIDER, "FSP")                    \
    X(POSSIBLY_FAKED_SERVICE_PROVIDER, "PFSP")          \
    X(UNKNOWN_SERVICE_PROVIDER, "USP")                  \
    X(START_SECONDARY_VORN, "SSV")                      \
    X(PREPARE_CONFIRMATION, "PC")                       \
    X(FINISH_CONFIRMATION, "FC")                        \
    X(CONFIRM_REPLICA, "CR")                            \
    X(MEETING_ROOM_ENTER_TIMEOUT, "MET")                \
    X(MEETING_ROOM_CONFIRM_TIMEOUT, "MCT")              \
    X(RECALL_CONFIRMATION, "RC")                        \
    X(RECALL_LOCAL_LINK, "RLL")                         \
    X(REPLICA_IMPOSSIBLE, "RI")                         \
    X(NETWORK_ERROR, "NTE")                             \
    X(PROCESS_TIMEOUT, "PTO")                           \
    X(SECONDARY_VORN_ERROR, "SVE")                      \
    X(DUPLICATE_REPLICA, "DR")                          \
    X(UNSUPPORTED_REPLICA_MODE, "URM")                  \
    X(REPLICA_HOMEVUX_ERROR, "RHE")                     \
    X(REPLICA_UNSUPPORTED_TOPOLOGY, "RUT")              \
    X(UNTRUSTED_REPLICA, "UTR")                         \
    X(REPLICA_VERIFICATION, "REV")                      \
    X(MISSING_PERSONAL_FACTOR, "MPF")                   \
    X(GLOBAL_REPLICA_REQUIRED, "GRR")                   \
    X(MISSING_OFF_LINE_REFERENCE, "MOR")                \
    X(UNVALID_ID, "UI")                                 \
    X(LOCKED_ID, "LI")                                  \
    X(DUPLICIT_IDENTITY_GLOBAL_REPLICA_REQUIRED, "DGR") \
    X(SECONDARY_COMMUNICATION_ERROR, "SCE")             \
    X(UNKNOWN_SECONDARY_SERVICE_PROVIDER, "USSP")       \
    X(UNFINISHED_OPERATION, "UFO")                      \
    X(UNKNOWN_MEETING_ROOM, "UMR")                      \
    X(CLOSED_MEETING_ROOM, "CMR")                       \
    X(DUPLICIT_MEETING_ROOM, "DMR")                     \
    X(COMMUNICATION_TIME_OUT, "CTO")                    \
    X(DUPLICIT_IDENTITY, "DI")                          \
    X(UNKNOWN_USER, "UU")                               \
    X(MISSING_IDENTITY, "MI")                           \
    X(OBSOLETE_THIS_VORN, "OTV")                        \
    X(OBSOLETE_OTHER_VORN, "OOV")                       \
    X(CHANGE_REFUSED, "CHR")                            \
    X(VALID_ID, "VI")                                   \
    X(INVALID_TEXT, "ITX")                              \
    X(OTHER_DEVICE_CANCELLED, "ODC")                    \
    X(WRONG_PERSONAL_CODE, "WPC")                       \
    X(OTHER_DEVICE_FAILED, "ODF")

enum class VornCoreMessageCodeId : std::uint8_t { VORN_CORE_MESSAGE_CODE_ROWS(VORN_ENUM_ID) };

class VornCoreMessageCode : public EnumBase<VornCoreMessageCode, VornCoreMessageCodeId, EnumValueRow> {
public:
    using enum VornCoreMessageCodeId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();

    // The short tag; absent for UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }
};

}  // namespace vorn
