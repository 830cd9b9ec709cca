#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vocabulary/base/ConstantSet.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// One row of SentReturnCode: the code a push service answers a sent
// notification with, and the return code that reports it.
struct SentReturnCodeRow {
    std::string_view name;
    std::int32_t number;
    VornReturnCode returnCode;
};

// The codes of a sent push notification. Only 1 reports success; 0 and the
// undefined constant report VORN_RC_UNKNOWN and every other code VUX_RC_PNE.
// Names that no stored format or peer fixes are plain placeholders (here the
// code they stand for), unique across all constant sets.
#define VORN_SENT_RETURN_CODE_ROWS(X) \
    X(UNKNOWN, -1, VORN_RC_UNKNOWN)   \
    X(SRC_0, 0, VORN_RC_UNKNOWN)      \
    X(SRC_1, 1, VORN_RC_OK)           \
    X(SRC_2, 2, VUX_RC_PNE)           \
    X(SRC_10, 10, VUX_RC_PNE)         \
    X(SRC_11, 11, VUX_RC_PNE)         \
    X(SRC_12, 12, VUX_RC_PNE)         \
    X(SRC_13, 13, VUX_RC_PNE)         \
    X(SRC_14, 14, VUX_RC_PNE)         \
    X(SRC_15, 15, VUX_RC_PNE)         \
    X(SRC_16, 16, VUX_RC_PNE)         \
    X(SRC_17, 17, VUX_RC_PNE)         \
    X(SRC_18, 18, VUX_RC_PNE)         \
    X(SRC_19, 19, VUX_RC_PNE)         \
    X(SRC_20, 20, VUX_RC_PNE)         \
    X(SRC_29, 29, VUX_RC_PNE)         \
    X(SRC_50, 50, VUX_RC_PNE)         \
    X(SRC_51, 51, VUX_RC_PNE)         \
    X(SRC_52, 52, VUX_RC_PNE)         \
    X(SRC_53, 53, VUX_RC_PNE)         \
    X(SRC_54, 54, VUX_RC_PNE)         \
    X(SRC_55, 55, VUX_RC_PNE)         \
    X(SRC_56, 56, VUX_RC_PNE)         \
    X(SRC_57, 57, VUX_RC_PNE)         \
    X(SRC_58, 58, VUX_RC_PNE)         \
    X(SRC_59, 59, VUX_RC_PNE)         \
    X(SRC_60, 60, VUX_RC_PNE)         \
    X(SRC_61, 61, VUX_RC_PNE)         \
    X(SRC_62, 62, VUX_RC_PNE)         \
    X(SRC_99, 99, VUX_RC_PNE)

// The types of notification service; the undefined one is "none". Names and
// strings that no stored format or peer fixes are plain placeholders, unique
// across all constant sets.
#define VORN_NOTIFICATION_SERVICE_TYPE_ROWS(X) \
    X(UNKNOWN, "none", -1)                     \
    X(NST_1, "nst1", 1)                        \
    X(NST_2, "nst2", 2)

enum class SentReturnCodeId : std::uint8_t { VORN_SENT_RETURN_CODE_ROWS(VORN_ENUM_ID) };
enum class NotificationServiceTypeId : std::uint8_t { VORN_NOTIFICATION_SERVICE_TYPE_ROWS(VORN_ENUM_ID) };

// The vocabulary of push notifications; it holds nothing of its own.
class PushNotificationCodes {
public:
    class SentReturnCode : public ConstantSet<SentReturnCode, SentReturnCodeId, SentReturnCodeRow> {
    public:
        using enum SentReturnCodeId;
        using ConstantSet::ConstantSet;

        static std::span<const SentReturnCodeRow> table();
    };

    class NotificationServiceType : public ConstantSet<NotificationServiceType, NotificationServiceTypeId> {
    public:
        using enum NotificationServiceTypeId;
        using ConstantSet::ConstantSet;

        static std::span<const EnumRow> table();
    };
};

}  // namespace vorn
