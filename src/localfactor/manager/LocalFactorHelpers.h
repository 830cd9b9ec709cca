#pragma once

#include <exception>

#include "vocabulary/localfactor/LocalFactorTechnology.h"

namespace vorn {

// What the manager and its workers share beyond their records: how they
// recognise a server that could not be reached, and which factor
// technologies the device checks itself.
// Used only inside this layer.
class LocalFactorHelpers {
public:
    LocalFactorHelpers() = delete;

    // A server that could not be reached: a nested run raises that as a
    // network or as an unsupported-operation error.
    static bool isSecondaryCommunicationError(const std::exception& error);
    // Fingerprint and face, which the device checks itself.
    static bool isBiometric(LocalFactorTechnology technology);
};

}  // namespace vorn
