#pragma once

#include "core/convertors/VornCoreValueConvertor.h"

namespace vorn {

// The installed core-value convertor. It has no state and may be used from
// several threads at once.
class VornCoreStandardValueConvertor : public VornCoreValueConvertor {
public:
    std::shared_ptr<KELMARrequest> doErrorMessage(VornReturnCode code) const override;
    std::string doR5StatusVORN(VornReturnCode code) const override;
    OptBytes doR5Uid(const OptBytes& uid) const override { return uid; }
    std::shared_ptr<PubKeyType> doR5PubKey(const OptBytes& key) const override;
    OptBytes doR5Rs(const OptBytes& rs) const override { return rs; }
    OptBytes doR5Authid(const OptBytes& authId) const override { return authId; }
    std::string doR5R3InterfaceVersion() const override;
    std::string doR5R2InterfaceVersion() const override;
    std::string doR5LocalInterfaceVersion() const override;
    Text doR5ExtObjectName(const OptChars& name) const override;
    std::shared_ptr<SecurityParametersType> doR5SecurityParam(const VornCoreSecurityProfile* profile,
                                                              std::int32_t versionIndex) const override;
    OptBytes doR5SignedZ(const OptBytes& z) const override { return z; }
    Text doR5SpId(const OptChars& spId) const override;
    std::shared_ptr<MgmtVornType> doR5MgmtVorn(const VornCoreEncryptedVornManagementRecord* record,
                                               std::int32_t versionIndex) const override;
    Text doR5VornInputType(VornInputType type) const override;
    std::shared_ptr<AuthenticationVectorType> doR5AuthVectorItem(const VornCoreAuthVector* vector,
                                                                 std::int32_t versionIndex) const override;
    OptChars doVornSpId(const Text& spId) const override;
    OptBytes doVornUidSP(const OptBytes& uid) const override { return uid; }
    std::shared_ptr<VornCoreSecurityProfile> doVornSecurityProfile(const SecurityParametersType* element,
                                                                   std::int32_t versionIndex) const override;
    OptBytes doVornPubKey(const PubKeyType* key) const override;
    VornReturnCode doVornStatusSP(const Text& status) const override;
    VornReturnCode doVornStatusVORN(const Text& status) const override;
    OptBytes doVornSignedItem(const OptBytes& item) const override;
    OptBytes doVornAuthid(const OptBytes& authId) const override;
    Text doVornVersion(const Text& version) const override;
    OptChars doVornSpDisplayName(const Text& name) const override;
    OptBytes doVornSpDisplayIcon(const OptBytes& icon) const override;
    OptChars doVornUriName(const Text& uri) const override;
    OptChars doVornExtObjectName(const Text& name) const override;
    OptBytes doVornEnX(const OptBytes& enX) const override;
    VornObjectMethod doVornExMethod(const Text& method) const override;
    OptChars doVornReturnName(const Text& name) const override;
    std::shared_ptr<ExtObjectType> doR5EncryptedAction(const EncryptedParameters* parameters,
                                                       std::int32_t versionIndex) const override;
    std::optional<LocalParameterType> doR5LocalParameter(LCParamName name, const Text& value) const override;
    std::optional<EncryptedParameters> doVornEncryptedAction(const ExtObjectType* element,
                                                             std::int32_t versionIndex) const override;
    std::shared_ptr<VornCoreAuthVector> doVornAuthVectorItem(const AuthenticationVectorType* element,
                                                             std::int32_t versionIndex) const override;
    Text doVornLocalParameterValue(LCParamName name, const LocalParameters* parameters) const override;
    OptChars doVornLocalParameterValue(const LocalParameterType* parameter) const override;
    OptChars doVornLocalParameterName(const LocalParameterType* parameter) const override;
    std::optional<LocalParameterType> doR5LocalParameter(const OptChars& name, const OptChars& value) const override;
};

}  // namespace vorn
