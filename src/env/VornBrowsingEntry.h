#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// One bookmark or one saved tab, as the screens see the local tables'
// records: for a bookmark the id, address, description and image; for a
// saved tab its key (id), address, title (description) and whether it was
// the current one. A browsing-history entry also counts its visits.
struct VornBrowsingEntry {
    std::optional<std::string> id;
    std::optional<std::string> url;
    std::optional<std::string> description;
    std::optional<std::string> image;
    bool active = false;
    std::int32_t count = 0;

    bool operator==(const VornBrowsingEntry&) const = default;
};

}  // namespace vorn
