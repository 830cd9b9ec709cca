#include "vocabulary/client/VornInputType.h"

#include <array>

namespace vorn {

namespace {
constexpr std::array kRows{VORN_INPUT_TYPE_ROWS(VORN_ENUM_VALUE_ROW)};
static_assert(kRows.size() == 21);
}  // namespace

std::span<const EnumValueRow> VornInputType::table() { return kRows; }

bool VornInputType::isQrCode() const {
    return *this == VORN_INP_TYPE_QR_CODE || *this == VORN_INP_TYPE_ANDROID_QR_CODE ||
           *this == VORN_INP_TYPE_IOS_QR_CODE;
}

bool VornInputType::isQrCodeOrPush() const {
    return isQrCode() || *this == VORN_INP_TYPE_IOS_PUSH_NOTIFICATION ||
           *this == VORN_INP_TYPE_ANDROID_PUSH_NOTIFICATION;
}

VornInputType VornInputType::forOlderPeer() const {
    if (*this == VORN_INP_TYPE_IOS_URI_SCHEMA || *this == VORN_INP_TYPE_ANDROID_URI_SCHEMA) {
        return VORN_INP_TYPE_URI_SCHEMA;
    }
    if (*this == VORN_INP_TYPE_ANDROID_QR_CODE || *this == VORN_INP_TYPE_IOS_QR_CODE) {
        return VORN_INP_TYPE_QR_CODE;
    }
    return *this;
}

}  // namespace vorn
