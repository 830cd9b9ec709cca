#pragma once

#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// A picture of a text as a QR code, the way a service shows a launch for a
// client to scan: PNG or JPEG, a few pixels a module and a quiet zone.
class RefCodePicture {
public:
    enum class Format { PNG, JPEG };
    static Bytes of(const std::string& text, Format format);
};

}  // namespace vorn
