/*
 * Fills the provider's entry table at construction and creates generators by name; case does not
 * matter, so "sha1prng" also gets a new SecureRandomImpl, while another name gets null.
 */
#include "crypto/random/CryptoProvider.h"

#include "crypto/random/SecureRandomImpl.h"
#include "vocabulary/base/AsciiCase.h"

namespace vorn {

CryptoProvider::CryptoProvider() : RandomProvider("Crypto", 1.0, "KELMAR") {
    put("SecureRandom.SHA1PRNG", "vorn::SecureRandomImpl");
    put("SecureRandom.SHA1PRNG ImplementedIn", "Software");
}

std::unique_ptr<SecureRandomSpi> CryptoProvider::newSecureRandom(std::string_view algorithm) const {
    if (!AsciiCase::equalsIgnoreCase(algorithm, "SHA1PRNG")) {
        return nullptr;
    }
    return std::make_unique<SecureRandomImpl>();
}

}  // namespace vorn
