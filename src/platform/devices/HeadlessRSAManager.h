#pragma once

#include "platform/devices/RSAManager.h"

namespace vorn {

// No device key store on this platform: every question answers "not available".
class HeadlessRSAManager : public RSAManager {
public:
    bool isSupported() override { return false; }
    bool generateKeyPair(std::int32_t /*bits*/) override { return false; }
    std::optional<std::string> getPrivateKey() override { return std::nullopt; }
    std::optional<std::string> getPublicKey() override { return std::nullopt; }
};

}  // namespace vorn
