#pragma once

#include <optional>
#include <string_view>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The colour of a process on the screens: Working while a run is under way;
// Green, Orange or Red when it ends (success, success with an identity in
// its orange range, failure). Nothing produces NA or KO.
#define VORN_PROCESS_STATUS_ROWS(X) \
    X(Working)                      \
    X(Green)                        \
    X(Orange)                       \
    X(Red)                          \
    X(NA)                           \
    X(KO)

enum class VornProcessStatusId : std::uint8_t { VORN_PROCESS_STATUS_ROWS(VORN_ENUM_ID) };

class VornProcessStatus : public EnumBase<VornProcessStatus, VornProcessStatusId, EnumNameRow> {
public:
    using enum VornProcessStatusId;
    using EnumBase::EnumBase;

    static std::span<const EnumNameRow> table();
    // The constant with exactly this name, or none.
    static std::optional<VornProcessStatus> valueOf(std::string_view name);
};

}  // namespace vorn
