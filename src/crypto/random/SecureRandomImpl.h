#pragma once

#include <mutex>

#include "crypto/random/SecureRandomEngine.h"
#include "crypto/random/SecureRandomSpi.h"

namespace vorn {

// The "SHA1PRNG" service object of the client's provider: serialises its
// calls and turns the engine's seeding failure into ProviderException.
class SecureRandomImpl : public SecureRandomSpi {
public:
    void engineSetSeed(const OptBytes& seed) override;
    void engineNextBytes(std::span<std::uint8_t> output) override;
    Bytes engineGenerateSeed(std::int32_t count) override;

    SecureRandomEngine& engine() noexcept { return engine_; }

private:
    std::mutex mutex_;
    SecureRandomEngine engine_;
};

}  // namespace vorn
