#include "crypto/TextEncoding.h"

#include "foundation/text/Utf8.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

Bytes TextEncoding::encode(std::u16string_view text, std::string_view coding) {
    const std::string name = AsciiCase::lower(coding);
    Bytes out;
    if (name == "utf-8" || name == "utf8") {
        const std::string utf8 = Utf8::fromUtf16(text, U'?');
        out.assign(utf8.begin(), utf8.end());
    } else if (name == "us-ascii" || name == "ascii" || name == "iso-8859-1" || name == "iso8859-1" ||
               name == "latin1") {
        const std::uint32_t limit = name.find("ascii") != std::string::npos ? 0x80U : 0x100U;
        for (char16_t c : text) {
            out.push_back(static_cast<std::uint32_t>(c) < limit ? static_cast<std::uint8_t>(c) : '?');
        }
    } else if (name == "utf-16" || name == "utf-16be" || name == "utf-16le") {
        const bool little = name == "utf-16le";
        if (name == "utf-16") {
            out = {0xFE, 0xFF};
        }
        for (char16_t c : text) {
            const auto hi = static_cast<std::uint8_t>(c >> 8);
            const auto lo = static_cast<std::uint8_t>(c & 0xFF);
            out.push_back(little ? lo : hi);
            out.push_back(little ? hi : lo);
        }
    } else {
        throw IllegalArgumentException("Unsupported encoding: " + std::string(coding));
    }
    return out;
}

std::u16string TextEncoding::fromAscii(std::string_view ascii) {
    std::u16string out;
    out.reserve(ascii.size());
    for (char c : ascii) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace vorn
