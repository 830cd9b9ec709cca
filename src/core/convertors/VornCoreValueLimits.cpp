#include "core/convertors/VornCoreValueLimits.h"

#include "foundation/text/Utf8.h"
#include "foundation/text/Utf8Check.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

void VornCoreValueLimits::refuse() { unsupported(); }

std::size_t VornCoreValueLimits::utf16Length(std::string_view text) {
    return Utf8::toUtf16(text, Utf8::Surrogates::Reject).size();
}

OptBytes VornCoreValueLimits::bytes(const OptBytes& value, std::size_t limit) {
    if (value && value->size() > limit) {
        refuse();
    }
    return value;
}

std::optional<std::string> VornCoreValueLimits::text(const std::optional<std::string>& value, std::size_t limit) {
    // Each UTF-16 unit takes at least one byte, so a short text needs no count.
    if (value && value->size() > limit && utf16Length(*value) > limit) {
        refuse();
    }
    return value;
}

OptChars VornCoreValueLimits::chars(const std::optional<std::string>& value, std::size_t limit) {
    if (!value) {
        return std::nullopt;
    }
    // Made into UTF-16 a text that is not UTF-8 would be another text (and
    // what it signs another transcript): refused as what it is.
    if (!Utf8Check::isValid(*value)) {
        throw UnsupportedOperationException(std::string(CoreErrors::INVALID_TEXT));
    }
    CharArray out = VornCoreChars::fromUtf8(std::string_view(*value));
    if (out.size() > limit) {
        refuse();
    }
    return out;
}

VornReturnCode VornCoreValueLimits::status(const std::optional<std::string>& code) {
    if (!code) {
        return VornReturnCode::VORN_RC_UNKNOWN;
    }
    const VornReturnCode found = VornReturnCode::create(std::string_view(*code));
    if (found == VornReturnCode::VORN_RC_UNKNOWN) {
        refuse();
    }
    return found;
}

}  // namespace vorn
