#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The status of the proxy-binding module, sent as "moduleStatus" in the
// module information of binding requests; the values keep their mixed case.
#define VORN_VP_STATUS_ROWS(X)           \
    X(VP_STATUS_UNKNOWN, nullptr)        \
    X(VP_STATUS_ACTIVE, "active")        \
    X(VP_STATUS_QR_REFUSED, "QRrefused") \
    X(VP_STATUS_NO_ACTION, "NoAction")   \
    X(VP_STATUS_ERROR, "error")

enum class VPStatusId : std::uint8_t { VORN_VP_STATUS_ROWS(VORN_ENUM_ID) };

class VPStatus : public EnumBase<VPStatus, VPStatusId, EnumValueRow> {
public:
    using enum VPStatusId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();

    // The status as sent; absent for VP_STATUS_UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }

private:
    using EnumBase::values;  // not offered: nothing iterates the statuses
};

}  // namespace vorn
