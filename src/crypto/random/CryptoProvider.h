#pragma once

#include "crypto/random/RandomProvider.h"

namespace vorn {

// The client's own provider "Crypto" 1.0 ("KELMAR"): it offers only the
// "SHA1PRNG" secure random, served by SecureRandomImpl.
class CryptoProvider : public RandomProvider {
public:
    CryptoProvider();
    std::unique_ptr<SecureRandomSpi> newSecureRandom(std::string_view algorithm) const override;
};

}  // namespace vorn
