#include "core/VornCoreChars.h"

#include "foundation/text/Utf8.h"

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

CharArray VornCoreChars::fromUtf8(std::string_view text) { return Utf8::toUtf16(text, Utf8::Surrogates::Reject); }

// A lone surrogate has no UTF-8 form.
std::string VornCoreChars::toUtf8(const CharArray& chars) { return Utf8::fromUtf16(chars, 0xFFFD); }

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
