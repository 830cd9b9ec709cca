#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The kinds of local factor, each with its number; no value strings.
#define VORN_LOCAL_FACTOR_INDEX_ROWS(X)                              \
    X(UNKNOWN, nullptr, std::numeric_limits<std::int32_t>::min()) \
    X(REPLICA_FACTOR, nullptr, 0)                                    \
    X(PERSONAL_FACTOR, nullptr, 1)                                   \
    X(COMFORT_FACTOR, nullptr, 2)

enum class LocalFactorIndexId : std::uint8_t { VORN_LOCAL_FACTOR_INDEX_ROWS(VORN_ENUM_ID) };

class LocalFactorIndex : public EnumBase<LocalFactorIndex, LocalFactorIndexId> {
public:
    using enum LocalFactorIndexId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();
    std::int32_t getNumber() const { return row().oldValue; }
    // The constant with exactly this name, or none.
    static std::optional<LocalFactorIndex> valueOf(std::string_view name);
};

}  // namespace vorn
