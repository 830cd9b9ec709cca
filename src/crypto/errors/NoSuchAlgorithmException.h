#pragma once

#include "crypto/errors/GeneralSecurityException.h"

namespace vorn {

// No engine for the algorithm name (or an unknown curve).
class NoSuchAlgorithmException : public GeneralSecurityException {
public:
    using GeneralSecurityException::GeneralSecurityException;
};

}  // namespace vorn
