#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// What the workflow reads of the settings: the installation's display name,
// its colour (ARGB) and the user's default confirmation level.
struct VornGuiPrefs {
    std::optional<std::string> appName;
    std::int32_t realColor = 0;
    std::int32_t securityLevel = 0;
};

}  // namespace vorn
