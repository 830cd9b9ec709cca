#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// What the client does once a run has ended; chosen from the run's final
// return code. Name only: never written or read back.
#define VORN_FINAL_ACTION_TYPE_ROWS(X) \
    X(UNKNOWN)                         \
    X(NOTHING_TO_DO)                   \
    X(BACK_TO_READER)                  \
    X(BACK_TO_CALLER)                  \
    X(CLOSE_VORN)                      \
    X(SEND_URL_CMD)                    \
    X(OPEN_URL)                        \
    X(USE_VORN_GUI)                    \
    X(OPEN_INTERNAL_BROWSER)           \
    X(OPEN_SECURED_INTERNAL_BROWSER)   \
    X(VERSION_3_1_COMPATIBILITY)       \
    X(ERROR_PROCESSOR_CONTROL)

enum class VornFinalActionTypeId : std::uint8_t { VORN_FINAL_ACTION_TYPE_ROWS(VORN_ENUM_ID) };

class VornFinalActionType : public EnumBase<VornFinalActionType, VornFinalActionTypeId, EnumNameRow> {
public:
    using enum VornFinalActionTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumNameRow> table();

private:
    using EnumBase::values;  // not offered: nothing iterates the actions
};

}  // namespace vorn
