#include "foundation/MapingUtils.h"

namespace vorn {

std::optional<std::string> MapingUtils::asString(const std::optional<CharArray>& chars) {
    if (!chars) {
        return std::nullopt;
    }
    return toUtf8(*chars);
}

std::optional<CharArray> MapingUtils::asCharArray(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return toUtf16(*text);
}

std::string MapingUtils::toUtf8(const CharArray& chars) {
    std::string out;
    out.reserve(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        std::uint32_t cp = chars[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(chars[i + 1]) - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // A lone surrogate keeps its three-byte form so that it comes back.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

CharArray MapingUtils::toUtf16(std::string_view text) {
    CharArray out;
    out.reserve(text.size());
    std::size_t i = 0;
    const auto byteAt = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    const auto isCont = [&](std::size_t at) { return at < text.size() && (byteAt(at) & 0xC0) == 0x80; };
    while (i < text.size()) {
        const std::uint8_t b = byteAt(i);
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF && isCont(i + 1)) {
            cp = ((b & 0x1Fu) << 6) | (byteAt(i + 1) & 0x3Fu);
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF && isCont(i + 1) && isCont(i + 2)) {
            cp = ((b & 0x0Fu) << 12) | ((byteAt(i + 1) & 0x3Fu) << 6) | (byteAt(i + 2) & 0x3Fu);
            if (cp < 0x800) {
                cp = 0xFFFD;  // overlong
            } else {
                length = 3;
            }
        } else if (b >= 0xF0 && b <= 0xF4 && isCont(i + 1) && isCont(i + 2) && isCont(i + 3)) {
            cp = ((b & 0x07u) << 18) | ((byteAt(i + 1) & 0x3Fu) << 12) | ((byteAt(i + 2) & 0x3Fu) << 6) |
                 (byteAt(i + 3) & 0x3Fu);
            if (cp < 0x10000 || cp > 0x10FFFF) {
                cp = 0xFFFD;
            } else {
                length = 4;
            }
        }
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

}  // namespace vorn
