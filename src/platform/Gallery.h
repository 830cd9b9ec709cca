#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "vocabulary/Installed.h"

namespace vorn {

// The device's picture gallery: shows it and later answers once with the
// path of the chosen file ("file:" may lead it), or none when the user chose
// nothing. Opened on the dispatch thread; the answer may come on any thread.
class Gallery {
public:
    static constexpr std::int32_t TYPE_IMAGE = 0;
    using Answer = std::function<void(const std::optional<std::string>& path)>;

    virtual ~Gallery() = default;
    virtual void openGallery(Answer answer, std::int32_t type) = 0;

    static Installed<Gallery> ref;
};

}  // namespace vorn
