#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "crypto/digests/BaseHash.h"

namespace vorn {

// SHA-256 of FIPS 180-4 on the incremental base ("sha-256", 32, 64). Used by
// the entropy pool. The schedule is local to each compression, so no lock is
// needed.
class SHA256Impl : public BaseHash {
public:
    using State = std::array<std::int32_t, 8>;

    SHA256Impl();
    // One compression of the 64 bytes at `offset` from the chaining value `h`.
    static State sha(const State& h, std::span<const std::uint8_t> input, std::int32_t offset);
    // The digest of `data` in one call.
    static Bytes encode(std::span<const std::uint8_t> data);

protected:
    Bytes padBuffer() const override;
    Bytes getResult() const override;
    void resetContext() override;
    void transform(std::span<const std::uint8_t> block, std::int32_t offset) override;

private:
    State h_{};
};

}  // namespace vorn
