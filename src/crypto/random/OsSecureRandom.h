#pragma once

#include <mutex>

#include "crypto/random/SecureRandomSpi.h"

namespace vorn {

// The generator served when no random provider is installed: OpenSSL's
// DRBG, seeded by the operating system. Seed material is mixed in, never
// relied upon.
class OsSecureRandom : public SecureRandomSpi {
public:
    void engineSetSeed(const OptBytes& seed) override;
    void engineNextBytes(std::span<std::uint8_t> output) override;
    Bytes engineGenerateSeed(std::int32_t count) override;

    // Fills `output` from the operating system's generator (getrandom), with
    // OpenSSL's DRBG as the fallback.
    static void systemBytes(std::span<std::uint8_t> output);
};

}  // namespace vorn
