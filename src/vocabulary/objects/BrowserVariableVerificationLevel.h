#pragma once

#include <cstddef>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The protection level of a browser variable. Stored by its level number and
// sent by its value; levels compare by number, ERROR (-100) and UNKNOWN (-1)
// below every real level.
#define VORN_BROWSER_VARIABLE_VERIFICATION_LEVEL_ROWS(X)         \
    X(UNKNOWN, "Unknown", -1)                                    \
    X(NO_VUX_PROTECTION, "NoVuxProtection", 0)                   \
    X(ONE_FACTOR_PROTECTION, "OneFactorProtection", 1)           \
    X(COMFORT_FACTOR_PROTECTION, "ComfortFactorProtection", 2)   \
    X(PERSONAL_FACTOR_PROTECTION, "PersonalFactorProtection", 3) \
    X(ERROR, "Error", -100)

enum class BrowserVariableVerificationLevelId : std::uint8_t {
    VORN_BROWSER_VARIABLE_VERIFICATION_LEVEL_ROWS(VORN_ENUM_ID)
};

class BrowserVariableVerificationLevel
    : public EnumBase<BrowserVariableVerificationLevel, BrowserVariableVerificationLevelId> {
public:
    using enum BrowserVariableVerificationLevelId;
    using EnumBase::EnumBase;

    static std::span<const EnumRow> table();

    std::string_view getValue() const { return *row().value; }
    // The stored and compared code.
    std::int32_t getLevel() const { return row().oldValue; }

    // The first level whose value equals `text` ignoring ASCII case, else UNKNOWN.
    static BrowserVariableVerificationLevel create(std::optional<std::string_view> text) {
        return byValue(text);
    }
    // An absent text is std::nullopt.
    static BrowserVariableVerificationLevel create(std::nullptr_t) = delete;
    // The first level with the number `level`, else UNKNOWN.
    static BrowserVariableVerificationLevel create(std::int32_t level) { return byNumber(level); }
};

}  // namespace vorn
