#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The names of local parameters. Callers find a parameter by comparing names
// with this value string ignoring A-Z case; nothing turns a name back into a
// constant. The numbers are kept but unread.
#define VORN_LC_PARAM_NAME_ROWS(X)                \
    X(LC_PARAM_UNKNOWN, nullptr, -1)              \
    X(LC_LOCAL_LINK_SECRET, "LocalLinkSecret", 0)

enum class LCParamNameId : std::uint8_t { VORN_LC_PARAM_NAME_ROWS(VORN_ENUM_ID) };

class LCParamName : public EnumBase<LCParamName, LCParamNameId> {
public:
    using enum LCParamNameId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The parameter name, exact case; absent for LC_PARAM_UNKNOWN, which names no parameter.
    std::optional<std::string_view> getValue() const { return row().value; }

private:
    using EnumBase::values;  // nothing iterates these constants
};

}  // namespace vorn
