#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vocabulary/Installed.h"

namespace vorn {

// The device's key store for RSA key pairs. The manager keeps one current
// pair; its key texts are Base64 DER PKCS#1 keys as the key store exports them.
class RSAManager {
public:
    virtual ~RSAManager() = default;
    virtual bool isSupported() = 0;
    // Creates a pair of `bits` bits that becomes the current pair.
    virtual bool generateKeyPair(std::int32_t bits) = 0;
    virtual std::optional<std::string> getPrivateKey() = 0;
    virtual std::optional<std::string> getPublicKey() = 0;

    // The installed manager; the headless one (no device-held keys) when
    // nothing is installed.
    static std::shared_ptr<RSAManager> get();
    static Installed<RSAManager> ref;
};

}  // namespace vorn
