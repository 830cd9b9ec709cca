#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The technology of a local factor. Stored and sent by its number, which runs
// one behind the ordinal; the value is the display name.
#define VORN_LOCAL_FACTOR_TECHNOLOGY_ROWS(X)                           \
    X(LOCAL_FACTOR_TECHNOLOGY_UNKNOWN, nullptr, -1)                    \
    X(LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD, "Picture Keyboard", 0) \
    X(LOCAL_FACTOR_TECHNOLOGY_NFC_TAG, "NFC Tag", 1)                   \
    X(LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, "BlueTooth Device", 2)        \
    X(LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID, "TouchID", 3)      \
    X(LOCAL_FACTOR_TECHNOLOGY_FACE_ID, "FaceID", 4)                    \
    X(LOCAL_FACTOR_TECHNOLOGY_REPLICA, "Replica", 5)

enum class LocalFactorTechnologyId : std::uint8_t { VORN_LOCAL_FACTOR_TECHNOLOGY_ROWS(VORN_ENUM_ID) };

class LocalFactorTechnology : public EnumBase<LocalFactorTechnology, LocalFactorTechnologyId> {
public:
    using enum LocalFactorTechnologyId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    // The display name; absent for the unknown technology.
    std::optional<std::string_view> getStringValue() const { return row().value; }
    // The stored and sent code.
    std::int32_t getIntValue() const { return row().oldValue; }

    // The first technology with the number `code`, else the unknown one.
    static LocalFactorTechnology create(std::int32_t code) { return byNumber(code); }
};

}  // namespace vorn
