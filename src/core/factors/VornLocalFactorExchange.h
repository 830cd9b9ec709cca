#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/localfactor/LocalFactorIndex.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// A factor passed between the core and the user interface: what it is, the
// secret the user entered (or a biometric verdict, with no secret) and
// whether the entry succeeded (VORN_RC_OK) or not (VORN_RC_NAU). Not stored.
// The secret is wiped when it is replaced and with the exchange; it is never
// logged.
class VornLocalFactorExchange {
public:
    VornLocalFactorExchange() = default;
    VornLocalFactorExchange(const VornLocalFactorExchange&) = default;
    VornLocalFactorExchange& operator=(const VornLocalFactorExchange& other);
    ~VornLocalFactorExchange();

    VornReturnCode getReturnCode() const { return returnCode_; }
    void setReturnCode(VornReturnCode code) { returnCode_ = code; }
    LocalFactorTechnology getLocalFactorTechnologyIndex() const { return technology_; }
    void setLocalFactorTechnologyIndex(LocalFactorTechnology technology) { technology_ = technology; }
    const std::optional<std::string>& getLfId() const { return lfId_; }
    void setLfId(std::optional<std::string> id) { lfId_ = std::move(id); }
    const std::optional<std::string>& getLfDisplayName() const { return lfDisplayName_; }
    void setLfDisplayName(std::optional<std::string> name) { lfDisplayName_ = std::move(name); }
    const std::optional<std::string>& getLfInternalId() const { return lfInternalId_; }
    void setLfInternalId(std::optional<std::string> id) { lfInternalId_ = std::move(id); }
    // The kept secret itself, valid until it is replaced; none without one.
    const OptBytes& getLocalFactorSecret() const { return secret_; }
    // Keeps a copy; none clears it.
    void setLocalFactorSecret(const OptBytes& secret);
    void setLocalFactorSecret(const SecureBytes& secret);
    bool getIsNew() const { return isNew_; }
    void setIsNew(bool isNew) { isNew_ = isNew; }
    bool isBioVerificationOk() const { return bioVerificationOk_; }
    void setBioVerificationOk(bool ok) { bioVerificationOk_ = ok; }
    LocalFactorIndex getLfType() const { return lfType_; }
    void setLfType(LocalFactorIndex type) { lfType_ = type; }

private:
    VornReturnCode returnCode_ = VornReturnCode::VORN_RC_UNKNOWN;
    LocalFactorTechnology technology_ = LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN;
    std::optional<std::string> lfId_;
    std::optional<std::string> lfDisplayName_;
    std::optional<std::string> lfInternalId_;
    OptBytes secret_;
    bool isNew_ = false;
    bool bioVerificationOk_ = false;
    LocalFactorIndex lfType_ = LocalFactorIndex::UNKNOWN;
};

}  // namespace vorn
