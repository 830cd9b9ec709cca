#pragma once

#include <string>
#include <string_view>

namespace vorn {

// The one case fold used for every ignore-case lookup of the system: only the
// letters A-Z and a-z fold; every other byte (UTF-8 included) must be equal.
class AsciiCase {
public:
    static constexpr char toLower(char c) noexcept {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    static constexpr char toUpper(char c) noexcept {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    static constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b) noexcept {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (toLower(a[i]) != toLower(b[i])) {
                return false;
            }
        }
        return true;
    }
    static std::string lower(std::string_view s);
    static std::string upper(std::string_view s);
};

}  // namespace vorn
