#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The kind of operation one protocol run performs on an identity; used only by
// identity and ordinal, never written or read.
#define VORN_AO_TYPE_ROWS(X)                      \
    X(AO_UNKNOWN, nullptr)                        \
    X(AO_INIT, "init")                            \
    X(AO_OPEN, "open")                            \
    X(AO_CHANGE, "change")                        \
    X(AO_DELETE, "delete")                        \
    X(AO_REINIT, "reinit")                        \
    X(AO_RECHANGE, "rechange")                    \
    X(AO_XUSE, "exuse")                           \
    X(AO_OTP_VERIFICATION, "OTPverification")     \
    X(AO_FORCED_OPEN, "forcedOpen")               \
    X(AO_FORCED_XUSE, "forcedExuse")              \
    X(AIO_ACHANGE, "autoChange")                  \
    X(AIO_SECONDARY_LINK, "secondaryLink")        \
    X(AIO_NONE, "none")                           \
    X(AIO_SECONDARY_XUSE, "secondaryXuse")

enum class AOTypeId : std::uint8_t { VORN_AO_TYPE_ROWS(VORN_ENUM_ID) };

class AOType : public EnumBase<AOType, AOTypeId, EnumValueRow> {
public:
    using enum AOTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();
};

}  // namespace vorn
