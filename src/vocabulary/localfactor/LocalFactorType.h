#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The types of local factor. Its second type shares its string with
// AntiCopyModeType's first mode. Names and strings that no stored format or
// peer fixes are plain placeholders, unique across all constant sets.
#define VORN_LOCAL_FACTOR_TYPE_ROWS(X) \
    X(LFT_UNDEFINED, nullptr, -1)      \
    X(LFT_NONE, "NONE", 0)             \
    X(LFT_2, "acShared1", 1)           \
    X(LFT_3, "lft3", 2)

enum class LocalFactorTypeId : std::uint8_t { VORN_LOCAL_FACTOR_TYPE_ROWS(VORN_ENUM_ID) };

class LocalFactorType : public ConstantSet<LocalFactorType, LocalFactorTypeId> {
public:
    using enum LocalFactorTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();
};

}  // namespace vorn
