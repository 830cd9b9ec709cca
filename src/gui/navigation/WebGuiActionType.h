#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// What a web view does with a navigation it asked about: load it (PASS),
// drop it (NTD), load the action's address in the current tab instead (OPEN,
// EMPTY), open it outside (XOPEN), run a launch URL (KELMAR) or re-render the
// control page (REFRESH). RECOVER has no producer. Names only.
#define VORN_WEB_GUI_ACTION_TYPE_ROWS(X) \
    X(PASS) \
    X(NTD) \
    X(OPEN) \
    X(XOPEN) \
    X(EMPTY) \
    X(KELMAR) \
    X(RECOVER) \
    X(REFRESH)

enum class WebGuiActionTypeId : std::uint8_t { VORN_WEB_GUI_ACTION_TYPE_ROWS(VORN_ENUM_ID) };

class WebGuiActionType : public EnumBase<WebGuiActionType, WebGuiActionTypeId, EnumNameRow> {
public:
    using enum WebGuiActionTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumNameRow> table();
};

}  // namespace vorn
