#include "foundation/text/URLEncoder.h"

namespace vorn {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string URLEncoder::encode(std::optional<std::string_view> text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    if (!text) {
        return out;
    }
    // Sized first: a key encoded here leaves no partial copy in a buffer
    // given up by growing.
    std::size_t size = 0;
    for (const char ch : *text) {
        size += isUnreserved(static_cast<unsigned char>(ch)) ? 1 : 3;
    }
    out.reserve(size);
    for (const char ch : *text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace vorn
