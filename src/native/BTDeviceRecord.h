#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// One device the discovery engine found.
struct BTDeviceRecord {
    std::optional<std::string> name;
    Bytes uuid;
    std::optional<std::string> uuidString;
    std::optional<std::string> address;  // audio outputs only
    std::int32_t type = 0;               // 1 audio output, 0 LE peripheral

    // "name : (uuid string)" for logs.
    std::string toString() const;
};

}  // namespace vorn
