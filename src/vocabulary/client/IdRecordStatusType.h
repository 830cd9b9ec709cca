#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The status of one identity record, stored under "idStatus" by its value
// string. Number 3 is unused, and EMPTY_CYID is stored as "EMPTY_CID".
#define VORN_ID_RECORD_STATUS_TYPE_ROWS(X)                              \
    X(ID_RECORD_STATUS_UNKNOWN, nullptr, -1)                            \
    X(ID_RECORD_STATUS_OFF, "OFF", 0)                                   \
    X(ID_RECORD_STATUS_ON, "ON", 1)                                     \
    X(ID_RECORD_STATUS_COPY_DETECTED, "COPY_DETECTED", 2)               \
    X(ID_RECORD_STATUS_LF_ATTACKER_DETECTED, "LF_ATTACKER_DETECTED", 4) \
    X(ID_RECORD_STATUS_REMOVED, "REMOVED", 5)                           \
    X(ID_RECORD_STATUS_REVOKED, "REVOKED", 6)                           \
    X(ID_RECORD_STATUS_REFRESH_ENABLED, "REFRESH_ENABLED", 7)           \
    X(ID_RECORD_STATUS_TOBE_REMOVED, "TOBE_REMOVED", 8)                 \
    X(ID_RECORD_STATUS_EMPTY_SOCKET, "EMPTY_SOCKET", 9)                 \
    X(ID_RECORD_STATUS_EMPTY_CYID, "EMPTY_CID", 10)                     \
    X(ID_RECORD_STATUS_TMP_REMOVED, "TMP_REMOVED", 11)

enum class IdRecordStatusTypeId : std::uint8_t { VORN_ID_RECORD_STATUS_TYPE_ROWS(VORN_ENUM_ID) };

class IdRecordStatusType : public EnumBase<IdRecordStatusType, IdRecordStatusTypeId> {
public:
    using enum IdRecordStatusTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The stored form; absent for the unknown status.
    std::optional<std::string_view> getValue() const { return row().value; }

    // The first status whose value equals `text` ignoring ASCII case, else
    // ID_RECORD_STATUS_UNKNOWN.
    static IdRecordStatusType create(std::optional<std::string_view> text) { return byValue(text); }
    static IdRecordStatusType create(std::nullptr_t) = delete;  // an absent text is std::nullopt
};

}  // namespace vorn
