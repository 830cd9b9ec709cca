#pragma once

#include <span>
#include <string>

#include "foundation/bytes/SecureBytes.h"

namespace vorn {

// A symmetric key: its bytes (wiped when freed) and the key algorithm name.
class SecretKey {
public:
    SecretKey(SecureBytes bytes, std::string algorithm) : bytes_(std::move(bytes)), algorithm_(std::move(algorithm)) {}
    std::span<const std::uint8_t> getEncoded() const noexcept { return bytes_.view(); }
    const std::string& getAlgorithm() const noexcept { return algorithm_; }

private:
    SecureBytes bytes_;
    std::string algorithm_;
};

}  // namespace vorn
