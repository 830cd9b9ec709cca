#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// How the control view and the content view share the window: the control
// view alone (DEFAULT, AUTH), a small control view over the content view
// (BROWSER), a medium one (MYVORN). Names only.
#define VORN_DISPLAY_MODE_ROWS(X) \
    X(DEFAULT) \
    X(BROWSER) \
    X(AUTH) \
    X(MYVORN)

enum class DisplayModeId : std::uint8_t { VORN_DISPLAY_MODE_ROWS(VORN_ENUM_ID) };

class DisplayMode : public EnumBase<DisplayMode, DisplayModeId, EnumNameRow> {
public:
    using enum DisplayModeId;
    using EnumBase::EnumBase;

    static std::span<const EnumNameRow> table();
};

}  // namespace vorn
