#pragma once

#include "vocabulary/errors/Exception.h"

namespace vorn {

// A failed cryptographic check or operation ("CRYPTO_ERR" or the cryptographic error text).
class VornSecondarySecurityException : public Exception {
public:
    explicit VornSecondarySecurityException(std::optional<std::string> message) : Exception(std::move(message)) {}
};

}  // namespace vorn
