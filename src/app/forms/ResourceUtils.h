#pragma once

#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Pictures of the main state machine's screen resource, as their encoded
// bytes (the bytes of the picture file).
class ResourceUtils {
public:
    ResourceUtils() = delete;

    // None without a state machine or without such a picture.
    static OptBytes loadSystemImage(const std::string& name);
    static OptBytes loadSystemImageData(const std::string& name);
};

}  // namespace vorn
