#pragma once

#include "crypto/errors/GeneralSecurityException.h"

namespace vorn {

// An operation that failed inside the engine (bad padding, bad tag, bad point).
class CryptoOperationException : public GeneralSecurityException {
public:
    using GeneralSecurityException::GeneralSecurityException;
};

}  // namespace vorn
