#pragma once

#include <optional>
#include <string>

#include "foundation/text/CharArray.h"

namespace vorn {

// Turns a character array into a text.
class UTFEncoding {
public:
    UTFEncoding() = delete;

    // An absent array gives an absent text.
    static std::optional<std::string> decodeChars(const std::optional<CharArray>& chars);
};

}  // namespace vorn
