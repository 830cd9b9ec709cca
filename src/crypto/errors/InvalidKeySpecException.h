#pragma once

#include "crypto/errors/GeneralSecurityException.h"

namespace vorn {

// Key bytes that are not a valid key of the algorithm.
class InvalidKeySpecException : public GeneralSecurityException {
public:
    using GeneralSecurityException::GeneralSecurityException;
};

}  // namespace vorn
