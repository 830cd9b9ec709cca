#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// Where the user's local factor lives, as the replica check computes it.
// Never stored or sent; the values are kept but nothing reads them.
#define VORN_LOCAL_FACTOR_STATUS_ROWS(X)            \
    X(LOCAL_FACTOR_STATUS_UNKNOWN, nullptr)         \
    X(LOCAL_FACTOR_STATUS_NONE, "NONE")             \
    X(LOCAL_FACTOR_STATUS_ON_THE_VUX, "ON_THE_VUX") \
    X(LOCAL_FACTOR_STATUS_ON_OTHER_VUX, "ON_OTHER_VUX")

enum class LocalFactorStatusId : std::uint8_t { VORN_LOCAL_FACTOR_STATUS_ROWS(VORN_ENUM_ID) };

class LocalFactorStatus : public EnumBase<LocalFactorStatus, LocalFactorStatusId, EnumValueRow> {
public:
    using enum LocalFactorStatusId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();
};

}  // namespace vorn
