#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// Where a picture keyboard gets its pictures and keeps them. A picture is
// the bytes of an encoded image (PNG or JPEG); the names are the board's.
class ImageProcessor {
public:
    using Pictures = std::optional<std::vector<OptBytes>>;

    virtual ~ImageProcessor() = default;

    // The stored picture of that name; none when there is no such item.
    virtual OptBytes loadStorageImage(const std::string& name) = 0;
    // The built-in picture of that name; none when there is none.
    virtual OptBytes loadSystemImage(const std::string& name) = 0;
    // Whether the item exists (and holds the picture) after the write.
    virtual bool saveStorageImage(const std::string& name, const Bytes& picture) = 0;
    // A picture the user picks from the device gallery; none when there is none.
    virtual OptBytes getPersonal(std::int32_t position) = 0;
    // `count` photos of the library as size x size pictures (an entry is none
    // when its photo cannot be converted); none without a library or with
    // fewer photos.
    virtual Pictures getRandomPersonal(std::int32_t count, std::int32_t size) = 0;
    virtual Bytes getImageData(const Bytes& picture) = 0;
    virtual Bytes createImage(const Bytes& data, std::int32_t size) = 0;
};

}  // namespace vorn
