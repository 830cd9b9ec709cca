#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/localfactor/LocalFactorIndex.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"

namespace vorn {

class VornLocalFactorExchange;

// The in-memory buffer of what the user last entered for one local factor:
// its digested secret, or the fact that a biometric check just passed. A
// confirmed secret may be reused while it is younger than the buffer time, a
// multi-use entry at any time. Never stored; the secret is wiped on reset,
// on replacement and with the record.
class VornLocalFactorTemporaryBaseRecord {
public:
    using SecretView = std::optional<std::span<const std::uint8_t>>;
    static constexpr std::int64_t UNSET_TIME = std::numeric_limits<std::int64_t>::min();

    // Buffers a copy of the secret, unconfirmed, stamped now; none changes nothing.
    void setLocalFactorSecret(SecretView secret, LocalFactorTechnology technology, LocalFactorIndex kind);
    // A biometric pass: no secret, confirmed at once; the kind stays.
    void setBiometricLocalFactor(LocalFactorTechnology technology);
    // Drops secret and time stamp and clears the confirmed and multi-use marks.
    void resetLocalFactorSecret();
    void confirmLf() { confirmed_ = true; }
    // Moves the time stamp to now while the buffer time has not yet run out.
    void refreshLf(bool refresh, std::int32_t bufferTimeSeconds);
    void setMultiUse(bool multiUse) { multiUse_ = multiUse; }
    bool isMultiUse() const { return multiUse_; }
    // The entry as an exchange when it may be reused now, else none.
    std::shared_ptr<VornLocalFactorExchange> getTmpLocalFactor(std::int32_t bufferTimeSeconds) const;

    // A view of the buffered secret, valid until it is replaced or reset.
    SecretView getLocalFactorSecret() const;
    std::int64_t getLocalFactorTimeStamp() const { return timeStamp_; }
    bool isConfirmed() const { return confirmed_; }
    LocalFactorTechnology getLocalFactorTechnologyIndex() const { return technology_; }
    void setLocalFactorTechnologyIndex(LocalFactorTechnology technology) { technology_ = technology; }
    LocalFactorIndex getLfType() const { return lfType_; }

private:
    bool isBiometric() const;

    std::optional<SecureBytes> secret_;
    std::int64_t timeStamp_ = UNSET_TIME;
    bool confirmed_ = false;
    bool multiUse_ = false;
    LocalFactorTechnology technology_ = LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN;
    LocalFactorIndex lfType_ = LocalFactorIndex::UNKNOWN;
};

}  // namespace vorn
