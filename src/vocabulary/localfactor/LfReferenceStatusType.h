#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The states of a local-factor reference; the numbers 1 to 3 have no constant.
// Names and strings that no stored format or peer fixes are plain placeholders,
// unique across all constant sets.
#define VORN_LF_REFERENCE_STATUS_TYPE_ROWS(X) \
    X(LFRS_UNDEFINED, nullptr, -1)            \
    X(LFRS_1, "lfrs1", 0)                     \
    X(LFRS_2, "lfrs2", 4)                     \
    X(LFRS_REFRESH, "REFRESH", 5)             \
    X(LFRS_4, "lfrs4", 6)

enum class LfReferenceStatusTypeId : std::uint8_t { VORN_LF_REFERENCE_STATUS_TYPE_ROWS(VORN_ENUM_ID) };

class LfReferenceStatusType : public ConstantSet<LfReferenceStatusType, LfReferenceStatusTypeId> {
public:
    using enum LfReferenceStatusTypeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumRow> table();
};

}  // namespace vorn
