#include "core/VornCoreChars.h"

namespace vorn {

namespace {
constexpr char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }
}  // namespace

bool VornCoreChars::equalsIgnoreCase(const OptChars& a, const OptChars& b) {
    if (!a || !b || a->size() != b->size()) {
        return false;
    }
    for (std::size_t i = 0; i < a->size(); ++i) {
        if (fold((*a)[i]) != fold((*b)[i])) {
            return false;
        }
    }
    return true;
}

CharArray VornCoreChars::fromAscii(std::string_view text) {
    CharArray out;
    out.reserve(text.size());
    for (const char c : text) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return out;
}

CharArray VornCoreChars::fromUtf8(std::string_view text) {
    CharArray out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        char32_t cp = 0xFFFD;
        if (b0 < 0x80) {
            cp = b0;
        } else {
            const std::size_t want = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
            bool ok = want != 0 && b0 <= 0xF4 && i + want <= text.size();
            char32_t v = want == 4 ? (b0 & 0x07u) : want == 3 ? (b0 & 0x0Fu) : (b0 & 0x1Fu);
            for (std::size_t k = 1; ok && k < want; ++k) {
                const auto b = static_cast<unsigned char>(text[i + k]);
                ok = (b & 0xC0u) == 0x80u;
                v = (v << 6) | (b & 0x3Fu);
            }
            if (ok && !((want == 3 && v < 0x800) || (want == 4 && v < 0x10000) || v > 0x10FFFF ||
                        (v >= 0xD800 && v <= 0xDFFF))) {
                cp = v;
                len = want;
            }
        }
        if (cp >= 0x10000) {
            const char32_t u = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (u >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (u & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string VornCoreChars::toUtf8(const CharArray& chars) {
    std::string out;
    out.reserve(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t cp = chars[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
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

OptChars VornCoreChars::fromUtf8(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return fromUtf8(std::string_view(*text));
}

std::optional<std::string> VornCoreChars::toUtf8(const OptChars& chars) {
    if (!chars) {
        return std::nullopt;
    }
    return toUtf8(*chars);
}

}  // namespace vorn
