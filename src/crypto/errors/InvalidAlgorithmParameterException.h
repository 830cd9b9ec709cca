#pragma once

#include "crypto/errors/GeneralSecurityException.h"

namespace vorn {

// A parameter set the engine refuses.
class InvalidAlgorithmParameterException : public GeneralSecurityException {
public:
    using GeneralSecurityException::GeneralSecurityException;
};

}  // namespace vorn
