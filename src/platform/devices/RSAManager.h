#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/interfaces/NativeInterface.h"
#include "vocabulary/base/Installed.h"

namespace vorn {

// The device's key store for RSA key pairs. The manager keeps one current
// pair; its key texts are Base64 DER PKCS#1 keys as the key store exports them.
class RSAManager : public NativeInterface {
public:
    static constexpr const char* NAME = "IRSAManager";

    // Creates a pair of `bits` bits that becomes the current pair; whether it did.
    virtual bool generateKeyPair(std::int32_t bits) = 0;
    virtual std::optional<std::string> getPrivateKey() = 0;
    virtual std::optional<std::string> getPublicKey() = 0;

    // The installed manager (as it is); else the registered device side
    // while it is supported; else the headless one (no device-held keys).
    static std::shared_ptr<RSAManager> get();
    static Installed<RSAManager> ref;
    // Drops the looked-up side; the next call looks up again.
    static void forgetNative();
};

}  // namespace vorn
