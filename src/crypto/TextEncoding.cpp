#include "crypto/TextEncoding.h"

#include "vocabulary/AsciiCase.h"
#include "vocabulary/IllegalArgumentException.h"

namespace vorn {

namespace {

void appendUtf8(Bytes& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000U + ((c - 0xD800U) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00U);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        if (c < 0x80) {
            out.push_back(static_cast<std::uint8_t>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        }
    }
}

}  // namespace

Bytes TextEncoding::encode(std::u16string_view text, std::string_view coding) {
    const std::string name = AsciiCase::lower(coding);
    Bytes out;
    if (name == "utf-8" || name == "utf8") {
        appendUtf8(out, text);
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
