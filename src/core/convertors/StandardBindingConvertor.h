#pragma once

#include "core/convertors/BindingConvertor.h"

namespace vorn {

// The installed binding convertor; no state.
class StandardBindingConvertor : public BindingConvertor {
public:
    OptBytes doR3AuthId(const OptBytes& authId) const override { return authId; }
    std::string doR3BindingInterfaceVersion(std::int32_t versionIndex) const override;
    std::shared_ptr<KELMARrequest> doR3ErrorMessage(VornReturnCode code) const override;
    Text doR3Name(const Text& name) const override { return name; }
    std::string doR3VornInputType(VornInputType type) const override { return std::string(type.getValue()); }
    std::shared_ptr<PubKeyType> doR3PubKey(const OptBytes& key) const override;
    Text doR3Status(const Text& status) const override { return status; }
    Text doR3Version(const Text& version) const override { return version; }
    OptBytes doVpEnX(const OptBytes& enX) const override;
    OptBytes doVpSignedItem(const OptBytes& item) const override;
    VornReturnCode doVpStatusSP(const Text& status) const override;
    OptChars doVpUrl(const Text& url) const override;
    Text doVpVersion(const Text& version) const override;
};

}  // namespace vorn
