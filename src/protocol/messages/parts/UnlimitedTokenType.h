#pragma once

#include <string_view>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The token that stands for "no limit" in the limit fields of the security
// parameters; on the wire the type "unlimitedTokenType" of the service namespace.
#define VORN_UNLIMITED_TOKEN_TYPE_ROWS(X) X(UNLIMITED, "unlimited")

enum class UnlimitedTokenTypeId : std::uint8_t { VORN_UNLIMITED_TOKEN_TYPE_ROWS(VORN_ENUM_ID) };

class UnlimitedTokenType : public EnumBase<UnlimitedTokenType, UnlimitedTokenTypeId, EnumValueRow> {
public:
    using enum UnlimitedTokenTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();
    std::string_view value() const { return *row().value; }
};

}  // namespace vorn
