#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// How a page button reports a tap: a control link with its number (NUMBER,
// KEYBOARD, REPLICA, NAVIGATION), its selection number or its command, or a
// page-script call (TEXT, WORKSPACE). Names only.
#define VORN_BUTTON_TYPE_ROWS(X) \
    X(NUMBER) \
    X(TEXT) \
    X(WORKSPACE) \
    X(KEYBOARD) \
    X(REPLICA) \
    X(COMMAND) \
    X(SELECTION) \
    X(NAVIGATION)

enum class ButtonTypeId : std::uint8_t { VORN_BUTTON_TYPE_ROWS(VORN_ENUM_ID) };

class ButtonType : public EnumBase<ButtonType, ButtonTypeId, EnumNameRow> {
public:
    using enum ButtonTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumNameRow> table();
};

}  // namespace vorn
