#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The fixed names with which the older interface versions (out version 9 and
// below) fill the client's security parameters and transcripts. Only ever
// written, never read back; the numbers are kept but unread.
#define VORN_ISL_TYPE_ROWS(X)   \
    X(ISL_UNKNOWN, nullptr, -1) \
    X(ISL_LAC, "LAC", 2)        \
    X(AKTM_UKP, "UCP", 3)

enum class ISLTypeId : std::uint8_t { VORN_ISL_TYPE_ROWS(VORN_ENUM_ID) };

class ISLType : public EnumBase<ISLType, ISLTypeId> {
public:
    using enum ISLTypeId;
    using EnumBase::EnumBase;

    // The replica key length in the older transcript of the server's profile.
    static constexpr std::int32_t SERVER_REPLICA_KEY_LENGTH = 24;
    // The replica key length the client declares in its older security parameters.
    static constexpr std::int32_t CLIENT_REPLICA_KEY_LENGTH = 5;

    static std::span<const EnumRow> table();

    // The name as written; absent for ISL_UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }

private:
    using EnumBase::values;  // nothing iterates these constants
};

}  // namespace vorn
