/*
 * Builds R3 elements from core values in the doR3 methods, and passes bytes, characters, text and
 * status through VornCoreValueLimits in the doVp methods, with TEXT_LIMIT as the bound for all but
 * the status.
 */
#include "core/BindingConvertorCN1.h"

#include "core/VornCoreConstants.h"
#include "core/VornCoreR5Convertor.h"
#include "core/VornCoreValueLimits.h"

namespace vorn {

using Limits = VornCoreValueLimits;

std::string BindingConvertorCN1::doR3BindingIntefaceVersion(std::int32_t versionIndex) const {
    return std::string(VornCoreConstants::versionAt(VornCoreConstants::R3_BINDING_INTERFACE_VERSIONS, versionIndex));
}

std::shared_ptr<KELMARrequest> BindingConvertorCN1::doR3ErrorMessage(VornReturnCode code) const {
    // Delegated, so the R3 error message is the one the R5 convertor builds for the same code.
    return VornCoreR5Convertor::ref.doErrorMessage(code);
}

std::shared_ptr<PubKeyType> BindingConvertorCN1::doR3PubKey(const OptBytes& key) const {
    // No key gives no element at all, rather than a PubKeyType without a value.
    if (!key) {
        return nullptr;
    }
    auto element = std::make_shared<PubKeyType>();
    element->setKeyValue(key);
    return element;
}

OptBytes BindingConvertorCN1::doVpEnX(const OptBytes& enX) const { return Limits::bytes(enX, Limits::TEXT_LIMIT); }

OptBytes BindingConvertorCN1::doVpSignedItem(const OptBytes& item) const {
    return Limits::bytes(item, Limits::TEXT_LIMIT);
}

VornReturnCode BindingConvertorCN1::doVpStatusSP(const Text& status) const { return Limits::status(status); }

OptChars BindingConvertorCN1::doVpUrl(const Text& url) const { return Limits::chars(url, Limits::TEXT_LIMIT); }

BindingConvertor::Text BindingConvertorCN1::doVpVersion(const Text& version) const {
    return Limits::text(version, Limits::TEXT_LIMIT);
}

}  // namespace vorn
