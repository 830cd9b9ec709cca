#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/VornCoreChars.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// The size bounds and lookups through which the convertors take values from
// received messages. Texts are bounded in UTF-16 units, the unit servers
// count in; a bound is inclusive. Every refusal is the unsupported-feature
// error, but that of a text that is not UTF-8: the invalid-text error.
class VornCoreValueLimits {
public:
    VornCoreValueLimits() = delete;

    static constexpr std::size_t TEXT_LIMIT = 10000;
    static constexpr std::size_t NAME_LIMIT = 1000;
    static constexpr std::size_t ICON_LIMIT = 1000000000;

    [[noreturn]] static void refuse();

    static std::size_t utf16Length(std::string_view text);
    // The bytes unchanged, or the error when longer than `limit`.
    static OptBytes bytes(const OptBytes& value, std::size_t limit);
    // The text unchanged, or the error when longer than `limit` units.
    static std::optional<std::string> text(const std::optional<std::string>& value, std::size_t limit);
    // The text's characters, or the error when more than `limit` or not UTF-8.
    static OptChars chars(const std::optional<std::string>& value, std::size_t limit);
    // The return code of a wire code, ASCII case ignored: VORN_RC_UNKNOWN for
    // an absent text, the error for a text that names no code.
    static VornReturnCode status(const std::optional<std::string>& code);
};

}  // namespace vorn
