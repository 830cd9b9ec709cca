#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The states of a session; each number is the ordinal minus one, "none" belongs
// to the first defined state, and the text form is the value string. Names and
// strings that no stored format or peer fixes are plain placeholders, unique
// across all constant sets.
#define VORN_SESSION_STATE_TYPE_ROWS(X) \
    X(UNKNOWN, nullptr, -1)             \
    X(SST_NONE, "none", 0)              \
    X(SST_WORKING, "working", 1)        \
    X(SST_ERROR, "error", 2)            \
    X(SST_START, "start", 3)            \
    X(SST_FINISHED, "finished", 4)      \
    X(SST_ACTIVE, "active", 5)          \
    X(SST_7, "sst7", 6)                 \
    X(SST_8, "sst8", 7)                 \
    X(SST_9, "sst9", 8)                 \
    X(SST_END, "end", 9)                \
    X(SST_11, "sst11", 10)              \
    X(SST_12, "sst12", 11)              \
    X(SST_13, "sst13", 12)              \
    X(SST_14, "sst14", 13)              \
    X(SST_15, "sst15", 14)              \
    X(SST_16, "sst16", 15)              \
    X(SST_17, "sst17", 16)              \
    X(SST_18, "sst18", 17)

enum class SessionStateTypeId : std::uint8_t { VORN_SESSION_STATE_TYPE_ROWS(VORN_ENUM_ID) };

class SessionStateType : public ConstantSet<SessionStateType, SessionStateTypeId> {
public:
    using enum SessionStateTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();

    // The value string, not the name; absent where the constant has none.
    std::optional<std::string> toString() const { return valueText(); }
};

}  // namespace vorn
