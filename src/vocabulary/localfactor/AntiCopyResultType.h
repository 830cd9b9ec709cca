#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The anti-copy results; the second and third share their strings with
// AntiCopyModeType's third and second. Names and strings that no stored format
// or peer fixes are plain placeholders, unique across all constant sets.
#define VORN_ANTI_COPY_RESULT_TYPE_ROWS(X) \
    X(ACR_UNDEFINED, nullptr, -1)          \
    X(ACR_OK, "OK", 0)                     \
    X(ACR_2, "acShared3", 1)               \
    X(ACR_3, "acShared2", 2)               \
    X(ACR_4, "acr4", 3)                    \
    X(ACR_5, "acr5", 4)

enum class AntiCopyResultTypeId : std::uint8_t { VORN_ANTI_COPY_RESULT_TYPE_ROWS(VORN_ENUM_ID) };

class AntiCopyResultType : public ConstantSet<AntiCopyResultType, AntiCopyResultTypeId> {
public:
    using enum AntiCopyResultTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();
};

}  // namespace vorn
