#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// Whether a server names a home server for the user and insists on it. There is
// no constant for an unrecognised text: the real mode HOME_VUX_MODE_NONE is the
// fallback, so "HV-NONE" and an unknown text read alike.
#define VORN_HOME_VUX_MODE_ROWS(X)         \
    X(HOME_VUX_MODE_NONE, "HV-NONE")       \
    X(HOME_VUX_MODE_ACTIVE, "HV-ACTIVE")   \
    X(HOME_VUX_MODE_PASSIVE, "HV-PASSIVE")

enum class HomeVuxModeId : std::uint8_t { VORN_HOME_VUX_MODE_ROWS(VORN_ENUM_ID) };

class HomeVuxMode : public EnumBase<HomeVuxMode, HomeVuxModeId, EnumValueRow> {
public:
    using enum HomeVuxModeId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();

    // The mode as the server sends it and the profile stores it; never absent.
    std::optional<std::string_view> getValue() const { return row().value; }

    // The first mode whose value string equals `value` with only A-Z folded, else
    // HOME_VUX_MODE_NONE.
    static HomeVuxMode create(std::optional<std::string_view> value) { return byValue(value); }
    static HomeVuxMode create(std::nullptr_t) = delete;  // an absent text is std::nullopt
};

}  // namespace vorn
