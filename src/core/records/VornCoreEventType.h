#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// Types of the synchronisation events handled for an identity.
#define VORN_CORE_EVENT_TYPE_ROWS(X)                                  \
    X(VORN_EVENT_TYPE_UNKNOWN, "UNKNOWN")                             \
    X(VORN_EVENT_TYPE_VUX_DELETE, "VUX_DELETE")                       \
    X(VORN_EVENT_TYPE_LF_SYNC, "LF_SYNC")                             \
    X(VORN_EVENT_TYPE_VORN_REFRESH_SYNC, "VORN_REFRESH_SYNC")         \
    X(VORN_EVENT_TYPE_BROWSER_CONTROL_SYNC, "BROWSER_CONTROL_SYNC")   \
    X(VORN_EVENT_TYPE_BROWSER_VARIABLE_SYNC, "BROWSER_VARIABLE_SYNC") \
    X(VORN_EVENT_TYPE_BROWSER_CSS_SYNC, "BROWSER_CSS_SYNC")

enum class VornCoreEventTypeId : std::uint8_t { VORN_CORE_EVENT_TYPE_ROWS(VORN_ENUM_ID) };

class VornCoreEventType : public EnumBase<VornCoreEventType, VornCoreEventTypeId, EnumValueRow> {
public:
    using enum VornCoreEventTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();

    std::optional<std::string_view> getValue() const { return row().value; }
    static VornCoreEventType create(std::optional<std::string_view> text) { return byValue(text); }
};

}  // namespace vorn
