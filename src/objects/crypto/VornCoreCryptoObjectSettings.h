#pragma once

#include <cstdint>
#include <memory>

#include "vocabulary/base/Installed.h"

namespace vorn {

// The crypto object's bounds on what a server may ask for, installed in `ref`
// (the defaults without one). A request beyond them is refused before any key
// is made.
struct VornCoreCryptoObjectSettings {
    // Key pairs one request may have generated.
    std::int32_t maxGeneratedKeys = 16;
    // RSA key sizes the crypto layer makes, in bits.
    std::int32_t minRsaKeySize = 512;
    std::int32_t maxRsaKeySize = 4096;

    static Installed<const VornCoreCryptoObjectSettings> ref;
    static std::shared_ptr<const VornCoreCryptoObjectSettings> get();
};

}  // namespace vorn
