#include "foundation/text/StringUtils.h"

#include <cstddef>

#include "foundation/text/Utf8Check.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kHex = "0123456789ABCDEF";

// The character (whole UTF-8 sequence, or one stray byte) starting at i.
std::string_view characterAt(std::string_view text, std::size_t i) {
    std::size_t length = Utf8Check::sequenceLength(static_cast<unsigned char>(text[i]));
    if (length > text.size() - i || !Utf8Check::isValid(text.substr(i, length))) {
        length = 1;
    }
    return text.substr(i, length);
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> StringUtils::split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> set;
    for (std::size_t i = 0; i < separators.size();) {
        const std::string_view c = characterAt(separators, i);
        set.push_back(c);
        i += c.size();
    }
    // ASCII separators never occur inside a multi-byte character: a byte scan will do.
    const bool byBytes = isAscii(separators);
    std::vector<std::string> parts;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view c = byBytes ? text.substr(i, 1) : characterAt(text, i);
        bool separates = false;
        for (const std::string_view s : set) {
            if (s == c) {
                separates = true;
                break;
            }
        }
        if (separates) {
            if (i > start) parts.emplace_back(text.substr(start, i - start));
            start = i + c.size();
        }
        i += c.size();
    }
    if (text.size() > start) parts.emplace_back(text.substr(start));
    return parts;
}

std::string StringUtils::toHexString(std::int64_t value) { return toUnsignedString(value, 4); }

std::string StringUtils::toUnsignedString(std::int64_t value, std::int32_t shift) {
    if (shift < 1 || shift > 5) {
        throw IllegalArgumentException("shift out of range: " + std::to_string(shift));
    }
    auto bits = static_cast<std::uint64_t>(value);
    const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    char buffer[64];
    std::size_t position = sizeof buffer;
    do {
        buffer[--position] = kDigits[bits & mask];
        bits >>= shift;
    } while (bits != 0);
    return std::string(buffer + position, sizeof buffer - position);
}

std::optional<std::string> StringUtils::bytesToHex(ArrayRef<std::uint8_t> bytes) {
    if (!bytes.present()) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes.items()) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

std::string StringUtils::replace(std::string_view source, std::string_view pattern, std::string_view replacement) {
    if (pattern.empty()) {
        return std::string(source);
    }
    std::string out;
    std::size_t rest = 0;
    for (std::size_t found = source.find(pattern); found != std::string_view::npos;
         found = source.find(pattern, rest)) {
        out.append(source.substr(rest, found - rest));
        out.append(replacement);
        rest = found + pattern.size();
    }
    out.append(source.substr(rest));
    return out;
}

std::optional<std::string> StringUtils::parseServerAddress(std::optional<std::string_view> url) {
    if (!url) {
        return std::nullopt;
    }
    const std::string rest = replace(replace(*url, "https://", ""), "http://", "");
    const std::vector<std::string> parts = split(rest, "/");
    return parts.empty() ? rest : parts.front();
}

}  // namespace vorn
