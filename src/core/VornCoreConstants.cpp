/*
 * Answers version questions by looking up fixed tables, where out-of-range indexes and
 * unrecognised texts map to defined results instead of errors.
 */
#include "core/VornCoreConstants.h"

namespace vorn {

std::string_view VornCoreConstants::versionAt(const VersionTable& table, std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(table.size())) {
        return table.back();
    }
    return table[static_cast<std::size_t>(index)];
}

bool VornCoreConstants::isElementPresent(const VersionTable& table, std::int32_t index) {
    return versionAt(table, index) != table[0];
}

std::int32_t VornCoreConstants::getCompatibleVersion(const std::optional<std::string>& version) {
    if (!version) {
        return 0;
    }
    const auto& table = R3_INTERFACE_VERSIONS;
    // Both ends hold "UNKNOWN" and are left out. "1.9" returns 10 by match, "2.0" by the fallback.
    for (std::size_t i = 1; i + 1 < table.size(); ++i) {
        if (table[i] == *version) {
            return static_cast<std::int32_t>(i);
        }
    }
    return CURRENT_SW_VERSION_INDEX;
}

}  // namespace vorn
