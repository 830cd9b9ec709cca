#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// The installation's display name and colour in the platform preferences
// ("vornName", "vornColor"). Each is written only when it changes what the
// getter answers, so a default is never written.
class NativePrefs {
public:
    static constexpr std::int32_t DEFAULT_COLOR = 4;

    NativePrefs() = delete;

    // "vornName", else the device's name (none without one).
    static std::optional<std::string> getAppName();
    static void setAppVornName(const std::string& name);
    // "vornColor", 4 without one.
    static std::int32_t getAppColor();
    static void setAppVornColor(std::int32_t color);
};

}  // namespace vorn
