/*
 * Converts between UTF-8 bytes, code points and UTF-16 units, one code point at a time. The
 * whole-text conversions loop over a decoding step that advances the caller's position and an
 * appending step that writes the result. Each decoding step moves at least one element on, which
 * is what ends those loops on malformed input.
 */
#include "foundation/text/Utf8.h"

namespace vorn {

namespace {

bool isHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void Utf8::appendCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then 6 bits into each
        // following byte.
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

// The caller ensures `pos` is below the size; the first byte is read unchecked.
std::optional<char32_t> Utf8::decodeCodePoint(std::string_view text, std::size_t& pos, Surrogates surrogates) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    // Starting at C2 excludes C0 and C1, which could only begin overlong forms, so the later
    // overlong test needs no two-byte case.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        ++pos;
        return std::nullopt;
    }
    if (pos + len > text.size()) {
        ++pos;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0u) != 0x80u) {
            // Only the lead byte is given up, so the byte that broke the sequence is read again as
            // a possible start: E2 41 gives one failure, then "A".
            ++pos;
            return std::nullopt;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (surrogates == Surrogates::Reject && isSurrogate(cp))) {
        ++pos;
        return std::nullopt;
    }
    pos += len;
    return cp;
}

// Needs `pos` below the size. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
char32_t Utf8::nextCodePoint(std::span<const char16_t> units, std::size_t& pos) {
    const char32_t unit = units[pos++];
    if (isHigh(unit) && pos < units.size() && isLow(units[pos])) {
        return 0x10000 + ((unit - 0xD800) << 10) + (units[pos++] - 0xDC00u);
    }
    return unit;
}

void Utf8::appendUtf16(CharArray& out, char32_t cp) {
    if (cp >= 0x10000) {
        const char32_t u = cp - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (u >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (u & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

std::string Utf8::fromUtf16(std::span<const char16_t> units, std::optional<char32_t> loneSurrogate) {
    std::string out;
    out.reserve(units.size());
    std::size_t i = 0;
    while (i < units.size()) {
        const char32_t cp = nextCodePoint(units, i);
        // Pairs are already joined here, so a surrogate value can only be a lone one.
        appendCodePoint(out, loneSurrogate && isSurrogate(cp) ? *loneSurrogate : cp);
    }
    return out;
}

CharArray Utf8::toUtf16(std::string_view text, Surrogates surrogates) {
    CharArray out;
    // One unit per byte covers the worst case: a four-byte sequence gives two units, and a
    // malformed byte gives one.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        appendUtf16(out, decodeCodePoint(text, i, surrogates).value_or(0xFFFD));
    }
    return out;
}

}  // namespace vorn
