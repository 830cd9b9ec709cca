#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The channel through which a request reached the client. Its value goes to
// the server in reply parts and binding requests and into the signed
// transcript; nothing reads a value back. The two static QR channels share
// "SAQR".
#define VORN_INPUT_TYPE_ROWS(X)                       \
    X(VORN_INP_TYPE_UNKNOWN, "")                      \
    X(VORN_INP_TYPE_COMMAND_LINE, "CML")              \
    X(VORN_INP_TYPE_URI_SCHEMA, "URI")                \
    X(VORN_INP_TYPE_DESKTOP_URI_SCHEMA, "DURI")       \
    X(VORN_INP_TYPE_IOS_URI_SCHEMA, "IURI")           \
    X(VORN_INP_TYPE_ANDROID_URI_SCHEMA, "AURI")       \
    X(VORN_INP_TYPE_QR_CODE, "QR")                    \
    X(VORN_INP_TYPE_ANDROID_QR_CODE, "AQR")           \
    X(VORN_INP_TYPE_IOS_QR_CODE, "IQR")               \
    X(VORN_INP_TYPE_EXTERNAL_ANDROID_QR_CODE, "EAQR") \
    X(VORN_INP_TYPE_EXTERNAL_IOS_QR_CODE, "EIQR")     \
    X(VORN_INP_TYPE_STATIC_ANDROID_QR_CODE, "SAQR")   \
    X(VORN_INP_TYPE_STATIC_IOS_QR_CODE, "SAQR")       \
    X(VORN_INP_TYPE_ANDROID_NATIVE, "ANC")            \
    X(VORN_INP_TYPE_IOS_NATIVE, "INC")                \
    X(VORN_INP_TYPE_IOS_PUSH_NOTIFICATION, "IPN")     \
    X(VORN_INP_TYPE_ANDROID_PUSH_NOTIFICATION, "APN") \
    X(VORN_INP_TYPE_LOCAL, "LOC")                     \
    X(VORN_INP_TYPE_TLS_EXPORT, "TLS")                \
    X(VORN_INP_TYPE_VORN_GUI, "GUI")                  \
    X(VORN_INP_TYPE_INTERNAL_BROWSER, "IBR")

enum class VornInputTypeId : std::uint8_t { VORN_INPUT_TYPE_ROWS(VORN_ENUM_ID) };

class VornInputType : public EnumBase<VornInputType, VornInputTypeId, EnumValueRow> {
public:
    using enum VornInputTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();

    // The channel code; empty for the unknown channel, never absent.
    std::string_view getValue() const { return *row().value; }

    // A QR code channel, whatever the platform.
    bool isQrCode() const;
    // A QR code channel or a push notification.
    bool isQrCodeOrPush() const;
    // The channel an older peer understands: the platform launch-URL and
    // scanned-QR channels fold into the plain ones; the rest stay as they are.
    VornInputType forOlderPeer() const;
};

}  // namespace vorn
