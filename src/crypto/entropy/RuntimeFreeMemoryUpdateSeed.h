#pragma once

#include <cstdint>
#include <functional>

#include "crypto/entropy/OnUpdateSeedListener.h"
#include "foundation/bytes/Arrays.h"

namespace vorn {

// The 8-byte form of the current free-memory figure in bytes.
class RuntimeFreeMemoryUpdateSeed : public OnUpdateSeedListener {
public:
    explicit RuntimeFreeMemoryUpdateSeed(std::function<std::int64_t()> freeMemory) : free_(std::move(freeMemory)) {}
    Bytes onUpdate() override { return Arrays::longToBytes(free_()); }

private:
    std::function<std::int64_t()> free_;
};

}  // namespace vorn
