#pragma once

#include "vocabulary/Exception.h"

namespace vorn {

// The unchecked failure of a random-number service (its seed source broke).
class ProviderException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

}  // namespace vorn
