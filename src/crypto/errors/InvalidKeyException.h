#pragma once

#include "crypto/errors/GeneralSecurityException.h"

namespace vorn {

// A key the operation refuses (wrong type, wrong length, absent).
class InvalidKeyException : public GeneralSecurityException {
public:
    using GeneralSecurityException::GeneralSecurityException;
};

}  // namespace vorn
