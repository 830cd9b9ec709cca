#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The platforms; names only. Names and strings that no stored format or peer
// fixes are plain placeholders, unique across all constant sets.
#define VORN_PLATFORM_ROWS(X) \
    X(PLATFORM_0)             \
    X(PLATFORM_1)             \
    X(PLATFORM_2)             \
    X(ANDROID)                \
    X(IOS)

enum class VornPlatformId : std::uint8_t { VORN_PLATFORM_ROWS(VORN_ENUM_ID) };

class VornPlatform : public ConstantSet<VornPlatform, VornPlatformId, EnumNameRow> {
public:
    using enum VornPlatformId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumNameRow> table();
};

}  // namespace vorn
