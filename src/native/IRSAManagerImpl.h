#pragma once

#include "native/RsaHelper.h"
#include "platform/devices/RSAManager.h"

namespace vorn {

// Device-held RSA keys on this desktop: not supported, so the key
// generator makes its pairs in software. No private key ever leaves here.
class IRSAManagerImpl : public RSAManager {
public:
    bool isSupported() override { return false; }
    bool generateKeyPair(std::int32_t bits) override;
    std::optional<std::string> getPrivateKey() override { return std::nullopt; }
    std::optional<std::string> getPublicKey() override { return std::nullopt; }

    const RsaHelper& helper() const { return rsa_; }

private:
    RsaHelper rsa_;
};

}  // namespace vorn
