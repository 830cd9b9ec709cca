#pragma once

#include <cstdint>

#include "platform/interfaces/NativeInterface.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The device's photo library: started once, it collects the photos; then
// each position has its encoded picture (JPEG, or PNG) and the time it was
// taken. Positions run from 0 to getCount() - 1.
class PhotoLibInterface : public NativeInterface {
public:
    static constexpr const char* NAME = "PhotoLibInterface";

    // Begins collecting the photos.
    virtual void start() = 0;
    // 0 while collecting, another value when done.
    virtual std::int32_t getStatus() = 0;
    virtual std::int32_t getCount() = 0;
    // None for a position outside the library or a photo that cannot be read.
    virtual OptBytes getImageData(std::int32_t position) = 0;
    // UTC milliseconds; 0 for a position outside the library.
    virtual std::int64_t getTimestamp(std::int32_t position) = 0;
};

}  // namespace vorn
