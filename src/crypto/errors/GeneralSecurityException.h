#pragma once

#include "vocabulary/errors/Exception.h"

namespace vorn {

// Root of the crypto layer's own failures (missing algorithm, refused key or
// parameter, malformed key bytes). Translated from OpenSSL where it is called.
class GeneralSecurityException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace vorn
