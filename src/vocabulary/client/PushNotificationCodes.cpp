#include "vocabulary/client/PushNotificationCodes.h"

#include <array>

namespace vorn {

namespace {
#define VORN_SENT_RETURN_CODE_ROW(name, number, code) SentReturnCodeRow{#name, number, VornReturnCode::code},
constexpr std::array kSentRows{VORN_SENT_RETURN_CODE_ROWS(VORN_SENT_RETURN_CODE_ROW)};
#undef VORN_SENT_RETURN_CODE_ROW
static_assert(kSentRows.size() == 30);

constexpr std::array kServiceRows{VORN_NOTIFICATION_SERVICE_TYPE_ROWS(VORN_ENUM_ROW)};
static_assert(kServiceRows.size() == 3);
}  // namespace

std::span<const SentReturnCodeRow> PushNotificationCodes::SentReturnCode::table() { return kSentRows; }

std::span<const EnumRow> PushNotificationCodes::NotificationServiceType::table() { return kServiceRows; }

}  // namespace vorn
