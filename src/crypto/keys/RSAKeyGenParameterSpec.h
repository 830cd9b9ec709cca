#pragma once

#include <cstdint>

#include "crypto/keys/AlgorithmParameterSpec.h"
#include "crypto/BigInteger.h"

namespace vorn {

// RSA key generation parameters: key size in bits and public exponent.
class RSAKeyGenParameterSpec : public AlgorithmParameterSpec {
public:
    RSAKeyGenParameterSpec(std::int32_t keySize, BigInteger publicExponent)
        : keySize_(keySize), publicExponent_(std::move(publicExponent)) {}
    std::int32_t getKeysize() const noexcept { return keySize_; }
    const BigInteger& getPublicExponent() const noexcept { return publicExponent_; }

private:
    std::int32_t keySize_;
    BigInteger publicExponent_;
};

}  // namespace vorn
