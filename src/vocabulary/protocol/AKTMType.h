#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The AKTM modes; the last is the same constant as ISLType's AKTM_UKP. The text
// form is the value string. Names and strings that no stored format or peer
// fixes are plain placeholders, unique across all constant sets.
#define VORN_AKTM_TYPE_ROWS(X)     \
    X(AKTM_UNDEFINED, nullptr, -1) \
    X(AKTM_OPEN, "OPEN", 0)        \
    X(AKTM_2, "aktm2", 1)          \
    X(AKTM_3, "aktm3", 2)          \
    X(AKTM_UKP, "UCP", 3)

enum class AKTMTypeId : std::uint8_t { VORN_AKTM_TYPE_ROWS(VORN_ENUM_ID) };

class AKTMType : public ConstantSet<AKTMType, AKTMTypeId> {
public:
    using enum AKTMTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();

    // The value string; absent for the undefined constant.
    std::optional<std::string_view> getValue() const { return row().value; }
    // The value string, not the name; absent where the constant has none.
    std::optional<std::string> toString() const { return valueText(); }
};

}  // namespace vorn
