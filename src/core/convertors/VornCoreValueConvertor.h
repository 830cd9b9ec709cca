#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/protocol/VornCoreAuthVector.h"
#include "core/VornCoreChars.h"
#include "core/records/VornCoreEncryptedVornManagementRecord.h"
#include "core/records/VornCoreExtObjectEncryptedMethodParameter.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "protocol/messages/parts/AuthenticationVectorType.h"
#include "protocol/messages/parts/ExtObjectType.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/LocalParameterType.h"
#include "protocol/messages/parts/MgmtVornType.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "protocol/messages/parts/SecurityParametersType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/protocol/LCParamName.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// The only way values cross between the core and the server's messages.
// doR5… operations put a core value into a message the client sends; doVorn…
// operations take a value from a received message and bound its size. A value
// beyond its bound, and a status, method or item text that names no constant,
// raise the unsupported-feature error. Operations that take a version index
// write or read the elements that exist at that negotiated index.
//
// The installed convertor sits in `ref`; its forwarders are how the core
// calls it.
class VornCoreValueConvertor {
public:
    using Text = std::optional<std::string>;
    using EncryptedParameters = std::vector<VornCoreExtObjectEncryptedMethodParameter>;
    using LocalParameters = std::vector<LocalParameterType>;

    virtual ~VornCoreValueConvertor() = default;

    // A request whose only part is an error element with the code's wire code.
    virtual std::shared_ptr<KELMARrequest> doErrorMessage(VornReturnCode code) const = 0;
    virtual std::string doR5StatusVORN(VornReturnCode code) const = 0;
    virtual OptBytes doR5Uid(const OptBytes& uid) const = 0;
    virtual std::shared_ptr<PubKeyType> doR5PubKey(const OptBytes& key) const = 0;
    virtual OptBytes doR5Rs(const OptBytes& rs) const = 0;
    virtual OptBytes doR5Authid(const OptBytes& authId) const = 0;
    // The client's own versions, at its current index.
    virtual std::string doR5R3InterfaceVersion() const = 0;
    virtual std::string doR5R2InterfaceVersion() const = 0;
    virtual std::string doR5LocalInterfaceVersion() const = 0;
    virtual Text doR5ExtObjectName(const OptChars& name) const = 0;
    virtual std::shared_ptr<SecurityParametersType> doR5SecurityParam(const VornCoreSecurityProfile* profile,
                                                                      std::int32_t versionIndex) const = 0;
    virtual OptBytes doR5SignedZ(const OptBytes& z) const = 0;
    virtual Text doR5SpId(const OptChars& spId) const = 0;
    virtual std::shared_ptr<MgmtVornType> doR5MgmtVorn(const VornCoreEncryptedVornManagementRecord* record,
                                                       std::int32_t versionIndex) const = 0;
    // None for VORN_INP_TYPE_UNKNOWN: the reply then carries no input type.
    virtual Text doR5VornInputType(VornInputType type) const = 0;
    virtual std::shared_ptr<AuthenticationVectorType> doR5AuthVectorItem(const VornCoreAuthVector* vector,
                                                                         std::int32_t versionIndex) const = 0;
    virtual OptChars doVornSpId(const Text& spId) const = 0;
    virtual OptBytes doVornUidSP(const OptBytes& uid) const = 0;
    virtual std::shared_ptr<VornCoreSecurityProfile> doVornSecurityProfile(const SecurityParametersType* element,
                                                                           std::int32_t versionIndex) const = 0;
    virtual OptBytes doVornPubKey(const PubKeyType* key) const = 0;
    // VORN_RC_UNKNOWN for an absent text.
    virtual VornReturnCode doVornStatusSP(const Text& status) const = 0;
    virtual VornReturnCode doVornStatusVORN(const Text& status) const = 0;
    virtual OptBytes doVornSignedItem(const OptBytes& item) const = 0;
    // An empty authId reads as absent.
    virtual OptBytes doVornAuthid(const OptBytes& authId) const = 0;
    virtual Text doVornVersion(const Text& version) const = 0;
    virtual OptChars doVornSpDisplayName(const Text& name) const = 0;
    virtual OptBytes doVornSpDisplayIcon(const OptBytes& icon) const = 0;
    virtual OptChars doVornUriName(const Text& uri) const = 0;
    virtual OptChars doVornExtObjectName(const Text& name) const = 0;
    virtual OptBytes doVornEnX(const OptBytes& enX) const = 0;
    // VOM_UNKNOWN for an absent text.
    virtual VornObjectMethod doVornExMethod(const Text& method) const = 0;
    virtual OptChars doVornReturnName(const Text& name) const = 0;
    virtual std::shared_ptr<ExtObjectType> doR5EncryptedAction(const EncryptedParameters* parameters,
                                                               std::int32_t versionIndex) const = 0;
    virtual std::optional<LocalParameterType> doR5LocalParameter(LCParamName name, const Text& value) const = 0;
    virtual std::optional<EncryptedParameters> doVornEncryptedAction(const ExtObjectType* element,
                                                                     std::int32_t versionIndex) const = 0;
    virtual std::shared_ptr<VornCoreAuthVector> doVornAuthVectorItem(const AuthenticationVectorType* element,
                                                                     std::int32_t versionIndex) const = 0;
    // The value of the first parameter named `name` (ASCII case ignored); the
    // error when there is none.
    virtual Text doVornLocalParameterValue(LCParamName name, const LocalParameters* parameters) const = 0;
    virtual OptChars doVornLocalParameterValue(const LocalParameterType* parameter) const = 0;
    virtual OptChars doVornLocalParameterName(const LocalParameterType* parameter) const = 0;
    virtual std::optional<LocalParameterType> doR5LocalParameter(const OptChars& name,
                                                                 const OptChars& value) const = 0;

    // The holder of the installed convertor, with one forwarder per operation.
    // The forwarders of identifiers and other byte or character arrays hand
    // the convertor a copy, so no array is shared between a caller and the
    // value made from it.
    class Holder {
    public:
        void set(std::shared_ptr<const VornCoreValueConvertor> convertor) { instance_.set(std::move(convertor)); }
        // The installed convertor; the default one when none is installed.
        std::shared_ptr<const VornCoreValueConvertor> get() const;

        std::shared_ptr<KELMARrequest> doErrorMessage(VornReturnCode code) const { return get()->doErrorMessage(code); }
        std::string doR5StatusVORN(VornReturnCode code) const { return get()->doR5StatusVORN(code); }
        OptBytes doR5Uid(const OptBytes& uid) const { return get()->doR5Uid(OptBytes(uid)); }
        std::shared_ptr<PubKeyType> doR5PubKey(const OptBytes& key) const { return get()->doR5PubKey(OptBytes(key)); }
        OptBytes doR5Rs(const OptBytes& rs) const { return get()->doR5Rs(OptBytes(rs)); }
        OptBytes doR5Authid(const OptBytes& authId) const { return get()->doR5Authid(OptBytes(authId)); }
        std::string doR5R3InterfaceVersion() const { return get()->doR5R3InterfaceVersion(); }
        std::string doR5R2InterfaceVersion() const { return get()->doR5R2InterfaceVersion(); }
        std::string doR5LocalInterfaceVersion() const { return get()->doR5LocalInterfaceVersion(); }
        Text doR5ExtObjectName(const OptChars& name) const { return get()->doR5ExtObjectName(name); }
        std::shared_ptr<SecurityParametersType> doR5SecurityParam(const VornCoreSecurityProfile* profile,
                                                                  std::int32_t versionIndex) const {
            return get()->doR5SecurityParam(profile, versionIndex);
        }
        OptBytes doR5SignedZ(const OptBytes& z) const { return get()->doR5SignedZ(OptBytes(z)); }
        Text doR5SpId(const OptChars& spId) const { return get()->doR5SpId(OptChars(spId)); }
        std::shared_ptr<MgmtVornType> doR5MgmtVorn(const VornCoreEncryptedVornManagementRecord* record,
                                                   std::int32_t versionIndex) const {
            return get()->doR5MgmtVorn(record, versionIndex);
        }
        Text doR5VornInputType(VornInputType type) const { return get()->doR5VornInputType(type); }
        std::shared_ptr<AuthenticationVectorType> doR5AuthVectorItem(const VornCoreAuthVector* vector,
                                                                     std::int32_t versionIndex) const {
            return get()->doR5AuthVectorItem(vector, versionIndex);
        }
        OptChars doVornSpId(const Text& spId) const { return get()->doVornSpId(spId); }
        OptBytes doVornUidSP(const OptBytes& uid) const { return get()->doVornUidSP(OptBytes(uid)); }
        std::shared_ptr<VornCoreSecurityProfile> doVornSecurityProfile(const SecurityParametersType* element,
                                                                       std::int32_t versionIndex) const {
            return get()->doVornSecurityProfile(element, versionIndex);
        }
        OptBytes doVornPubKey(const PubKeyType* key) const { return get()->doVornPubKey(key); }
        VornReturnCode doVornStatusSP(const Text& status) const { return get()->doVornStatusSP(status); }
        VornReturnCode doVornStatusVORN(const Text& status) const { return get()->doVornStatusVORN(status); }
        OptBytes doVornSignedItem(const OptBytes& item) const { return get()->doVornSignedItem(OptBytes(item)); }
        OptBytes doVornAuthid(const OptBytes& authId) const { return get()->doVornAuthid(OptBytes(authId)); }
        Text doVornVersion(const Text& version) const { return get()->doVornVersion(version); }
        OptChars doVornSpDisplayName(const Text& name) const { return get()->doVornSpDisplayName(name); }
        OptBytes doVornSpDisplayIcon(const OptBytes& icon) const {
            return get()->doVornSpDisplayIcon(OptBytes(icon));
        }
        OptChars doVornUriName(const Text& uri) const { return get()->doVornUriName(uri); }
        OptChars doVornExtObjectName(const Text& name) const { return get()->doVornExtObjectName(name); }
        OptBytes doVornEnX(const OptBytes& enX) const { return get()->doVornEnX(OptBytes(enX)); }
        VornObjectMethod doVornExMethod(const Text& method) const { return get()->doVornExMethod(method); }
        OptChars doVornReturnName(const Text& name) const { return get()->doVornReturnName(name); }
        std::shared_ptr<ExtObjectType> doR5EncryptedAction(const EncryptedParameters* parameters,
                                                           std::int32_t versionIndex) const {
            return get()->doR5EncryptedAction(parameters, versionIndex);
        }
        std::optional<LocalParameterType> doR5LocalParameter(LCParamName name, const Text& value) const {
            return get()->doR5LocalParameter(name, value);
        }
        std::optional<EncryptedParameters> doVornEncryptedAction(const ExtObjectType* element,
                                                                 std::int32_t versionIndex) const {
            return get()->doVornEncryptedAction(element, versionIndex);
        }
        std::shared_ptr<VornCoreAuthVector> doVornAuthVectorItem(const AuthenticationVectorType* element,
                                                                 std::int32_t versionIndex) const {
            return get()->doVornAuthVectorItem(element, versionIndex);
        }
        Text doVornLocalParameterValue(LCParamName name, const LocalParameters* parameters) const {
            return get()->doVornLocalParameterValue(name, parameters);
        }
        OptChars doVornLocalParameterValue(const LocalParameterType* parameter) const {
            return get()->doVornLocalParameterValue(parameter);
        }
        OptChars doVornLocalParameterName(const LocalParameterType* parameter) const {
            return get()->doVornLocalParameterName(parameter);
        }
        std::optional<LocalParameterType> doR5LocalParameter(const OptChars& name, const OptChars& value) const {
            return get()->doR5LocalParameter(name, value);
        }

    private:
        Installed<const VornCoreValueConvertor> instance_;
    };

    static Holder ref;
};

}  // namespace vorn
