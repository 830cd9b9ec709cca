#include "core/convertors/StandardBindingConvertor.h"

#include "core/VornCoreConstants.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/convertors/VornCoreValueLimits.h"

namespace vorn {

using Limits = VornCoreValueLimits;

std::string StandardBindingConvertor::doR3BindingInterfaceVersion(std::int32_t versionIndex) const {
    return std::string(VornCoreConstants::versionAt(VornCoreConstants::R3_BINDING_INTERFACE_VERSIONS, versionIndex));
}

std::shared_ptr<KELMARrequest> StandardBindingConvertor::doR3ErrorMessage(VornReturnCode code) const {
    return VornCoreValueConvertor::ref.doErrorMessage(code);
}

std::shared_ptr<PubKeyType> StandardBindingConvertor::doR3PubKey(const OptBytes& key) const {
    if (!key) {
        return nullptr;
    }
    auto element = std::make_shared<PubKeyType>();
    element->setKeyValue(key);
    return element;
}

OptBytes StandardBindingConvertor::doVpEnX(const OptBytes& enX) const { return Limits::bytes(enX, Limits::TEXT_LIMIT); }

OptBytes StandardBindingConvertor::doVpSignedItem(const OptBytes& item) const {
    return Limits::bytes(item, Limits::TEXT_LIMIT);
}

VornReturnCode StandardBindingConvertor::doVpStatusSP(const Text& status) const { return Limits::status(status); }

OptChars StandardBindingConvertor::doVpUrl(const Text& url) const { return Limits::chars(url, Limits::TEXT_LIMIT); }

BindingConvertor::Text StandardBindingConvertor::doVpVersion(const Text& version) const {
    return Limits::text(version, Limits::TEXT_LIMIT);
}

}  // namespace vorn
