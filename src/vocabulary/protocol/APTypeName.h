#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The variants of the authentication protocol, named in the security
// parameters and kept in security profiles; older stored profiles name them by
// their legacy numbers 4, 5 and 6.
#define VORN_AP_TYPE_NAME_ROWS(X) \
    X(AP_UNKNOWN, nullptr, -1)    \
    X(AP_4_UKP, "UCP", 4)         \
    X(AP_5_UKP2, "UCP2", 5)       \
    X(AP_6_UKP3, "UCP3", 6)

enum class APTypeNameId : std::uint8_t { VORN_AP_TYPE_NAME_ROWS(VORN_ENUM_ID) };

class APTypeName : public EnumBase<APTypeName, APTypeNameId> {
public:
    using enum APTypeNameId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The variant's name; absent for AP_UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }
    // The number older stored profiles use.
    std::int32_t getOldValue() const { return row().oldValue; }

    // The first variant whose name equals `value` with only A-Z folded, else AP_UNKNOWN.
    static APTypeName create(std::optional<std::string_view> value) { return byValue(value); }
    static APTypeName create(std::nullptr_t) = delete;  // an absent text is std::nullopt

    // The first variant carrying `number`, else AP_UNKNOWN.
    static APTypeName create(std::int32_t number) { return byNumber(number); }
};

}  // namespace vorn
