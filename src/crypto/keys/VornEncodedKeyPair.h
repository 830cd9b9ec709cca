#pragma once

#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// A key pair as encoded bytes: private key PKCS#8, public key X.509. The
// setters copy; the getters hand out the stored array.
class VornEncodedKeyPair {
public:
    VornEncodedKeyPair() = default;
    VornEncodedKeyPair(const VornEncodedKeyPair&) = default;
    VornEncodedKeyPair& operator=(const VornEncodedKeyPair&) = default;
    ~VornEncodedKeyPair() {
        if (encodedPrivateKey_) {
            SecureBytes::wipe(*encodedPrivateKey_);
        }
    }

    const OptBytes& getEncodedPrivateKey() const noexcept { return encodedPrivateKey_; }
    const OptBytes& getEncodedPublicKey() const noexcept { return encodedPublicKey_; }
    void setEncodedPrivateKey(const OptBytes& key) { encodedPrivateKey_ = key; }
    void setEncodedPublicKey(const OptBytes& key) { encodedPublicKey_ = key; }

private:
    OptBytes encodedPrivateKey_;
    OptBytes encodedPublicKey_;
};

}  // namespace vorn
