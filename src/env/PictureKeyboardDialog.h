#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vocabulary/base/Bytes.h"

namespace vorn {

class PictureBoardModelPort;

// The picture-keyboard entry screen. Blocks the calling thread until the user
// has entered a sequence (its bytes) or cancelled (none). `mode` 1 while a
// new sequence is chosen, 0 when one is entered or repeated.
class PictureKeyboardDialog {
public:
    virtual ~PictureKeyboardDialog() = default;

    virtual OptBytes getPictureBoardStory(PictureBoardModelPort& board, const std::optional<std::string>& title,
                                          const std::optional<std::string>& text,
                                          const std::optional<std::string>& factorName, std::int32_t mode) = 0;
};

}  // namespace vorn
