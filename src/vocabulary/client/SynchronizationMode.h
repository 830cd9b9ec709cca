#pragma once

#include "vocabulary/base/ConstantSet.h"

namespace vorn {

// The synchronisation modes; names only. Names and strings that no stored
// format or peer fixes are plain placeholders, unique across all constant sets.
#define VORN_SYNCHRONIZATION_MODE_ROWS(X) \
    X(SYNC_MODE_0)                        \
    X(SYNC_MODE_1)                        \
    X(SYNC_MODE_2)

enum class SynchronizationModeId : std::uint8_t { VORN_SYNCHRONIZATION_MODE_ROWS(VORN_ENUM_ID) };

class SynchronizationMode : public ConstantSet<SynchronizationMode, SynchronizationModeId, EnumNameRow> {
public:
    using enum SynchronizationModeId;
    using ConstantSet::ConstantSet;

    static std::span<const EnumNameRow> table();
};

}  // namespace vorn
