#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// What the key-pair and key-agreement operations read from a security
// profile. The core's security profile implements it.
class CryptoProfile {
public:
    virtual ~CryptoProfile() = default;
    virtual std::optional<std::string> getAsymetricKeyAlgorithm() const = 0;
    virtual std::int32_t getAsymetricKeySize() const = 0;
    virtual std::optional<std::string> getECGenParameterSpec() const = 0;
    virtual std::optional<std::string> getInitKeyAgreementAlgorithmName() const = 0;
};

}  // namespace vorn
