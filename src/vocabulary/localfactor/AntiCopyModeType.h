#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The anti-copy modes. Their strings are shared crosswise: the first with
// LocalFactorType, the second and third with AntiCopyResultType's third and
// second. Names and strings that no stored format or peer fixes are plain
// placeholders, unique across all constant sets.
#define VORN_ANTI_COPY_MODE_TYPE_ROWS(X) \
    X(ACM_UNDEFINED, nullptr, -1)        \
    X(ACM_1, "acShared1", 0)             \
    X(ACM_2, "acShared2", 1)             \
    X(ACM_3, "acShared3", 2)

enum class AntiCopyModeTypeId : std::uint8_t { VORN_ANTI_COPY_MODE_TYPE_ROWS(VORN_ENUM_ID) };

class AntiCopyModeType : public ConstantSet<AntiCopyModeType, AntiCopyModeTypeId> {
public:
    using enum AntiCopyModeTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();
};

}  // namespace vorn
