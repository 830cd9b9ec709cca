#include "foundation/records/MappingUtils.h"

#include "foundation/text/Utf8.h"

namespace vorn {

std::optional<std::string> MappingUtils::asString(const std::optional<CharArray>& chars) {
    if (!chars) {
        return std::nullopt;
    }
    return toUtf8(*chars);
}

std::optional<CharArray> MappingUtils::asCharArray(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return toUtf16(*text);
}

// A lone surrogate keeps its three-byte form so that it comes back.
std::string MappingUtils::toUtf8(const CharArray& chars) { return Utf8::fromUtf16(chars, std::nullopt); }

CharArray MappingUtils::toUtf16(std::string_view text) { return Utf8::toUtf16(text, Utf8::Surrogates::Accept); }

}  // namespace vorn
