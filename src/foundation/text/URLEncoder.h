#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// Percent-encoding for URL query parts: A-Z a-z 0-9 - . _ ~ stay, every other
// byte of the UTF-8 text becomes %XX with upper-case digits (a space is %20).
class URLEncoder {
public:
    URLEncoder() = delete;

    // An absent text gives the empty text.
    static std::string encode(std::optional<std::string_view> text);
};

}  // namespace vorn
