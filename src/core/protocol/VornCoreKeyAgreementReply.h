#pragma once

#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The responder's key-agreement step: the own X.509 public key and the agreed secret.
class VornCoreKeyAgreementReply {
public:
    VornCoreKeyAgreementReply() = default;
    VornCoreKeyAgreementReply(const VornCoreKeyAgreementReply&) = default;
    VornCoreKeyAgreementReply& operator=(const VornCoreKeyAgreementReply&) = default;
    ~VornCoreKeyAgreementReply() {
        if (secretKey_) {
            SecureBytes::wipe(*secretKey_);
        }
    }

    const OptBytes& getPubKey() const { return pubKey_; }
    void setPubKey(OptBytes key) { pubKey_ = std::move(key); }
    const OptBytes& getSecretKey() const { return secretKey_; }
    void setSecretKey(OptBytes secret) { secretKey_ = std::move(secret); }

private:
    OptBytes pubKey_;
    OptBytes secretKey_;
};

}  // namespace vorn
