#pragma once

#include <cstdint>

namespace vorn {

class VornCoreMemory;

// What the identity record needs of the running protocol engine: the core's
// identity memory and the engine's identity index.
class VornCoreEnginePort {
public:
    virtual ~VornCoreEnginePort() = default;
    virtual VornCoreMemory& getCoreMemory() = 0;
    virtual std::int32_t getIndex() const = 0;
};

}  // namespace vorn
