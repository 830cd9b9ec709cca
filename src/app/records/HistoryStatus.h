#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The traffic light of a provider history record, stored as its code. There
// is no constant for an unrecognised code: NOT_DEFINED is an ordinary one.
#define VORN_HISTORY_STATUS_ROWS(X) \
    X(GREEN, 0)                     \
    X(RED, 1)                       \
    X(ORANGE, 2)                    \
    X(NOT_DEFINED, -1)

enum class HistoryStatusId : std::uint8_t { VORN_HISTORY_STATUS_ROWS(VORN_ENUM_ID) };

class HistoryStatus : public ConstantSet<HistoryStatus, HistoryStatusId, NumberRow> {
public:
    using enum HistoryStatusId;
    using ConstantSet::ConstantSet;

    static std::span<const NumberRow> table();

    std::int32_t getCode() const { return row().number; }
    // The constant with this code; none for another code or for none.
    static std::optional<HistoryStatus> get(std::optional<std::int32_t> code);
};

}  // namespace vorn
