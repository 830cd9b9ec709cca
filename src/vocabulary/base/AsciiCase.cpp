#include "vocabulary/base/AsciiCase.h"

namespace vorn {

std::string AsciiCase::lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = toLower(c);
    }
    return out;
}

std::string AsciiCase::upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = toUpper(c);
    }
    return out;
}

}  // namespace vorn
