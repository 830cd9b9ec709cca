#pragma once

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The operating system of the device, as named in the client's
// identification text. Its text form is the value, not the name.
#define VORN_TYPE_ROWS(X)         \
    X(UNKNOWN, nullptr)           \
    X(VT_IOS, "iOS")              \
    X(VT_OSX, "OSX")              \
    X(VT_ANDROID, "Android")      \
    X(VT_WINDOWS, "Windows")      \
    X(VT_TS_WINDOWS, "TsWindows") \
    X(VT_UNIX, "Unix")

enum class VornTypeId : std::uint8_t { VORN_TYPE_ROWS(VORN_ENUM_ID) };

class VornType : public EnumBase<VornType, VornTypeId, EnumValueRow> {
public:
    using enum VornTypeId;
    using EnumBase::EnumBase;

    static std::span<const EnumValueRow> table();

    // The system's name; absent for UNKNOWN.
    std::optional<std::string_view> getValue() const { return row().value; }
    // The value, as peers read it; absent for UNKNOWN.
    std::optional<std::string> toString() const;

private:
    using EnumBase::values;  // not offered: nothing iterates the systems
};

}  // namespace vorn
