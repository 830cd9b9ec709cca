#pragma once

#include <memory>

#include "crypto/keys/KeyAgreement.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The first key-agreement step: the own X.509 public key and the engine kept for the last step.
class VornCoreKeyAgreementStart {
public:
    const OptBytes& getPubKey() const { return pubKey_; }
    void setPubKey(OptBytes key) { pubKey_ = std::move(key); }
    const std::shared_ptr<KeyAgreement>& getKeyAgree() const { return keyAgree_; }
    void setKeyAgreement(std::shared_ptr<KeyAgreement> engine) { keyAgree_ = std::move(engine); }

private:
    OptBytes pubKey_;
    std::shared_ptr<KeyAgreement> keyAgree_;
};

}  // namespace vorn
