#pragma once

#include <cstdint>
#include <limits>

#include "foundation/records/Mapable.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// One superseded shared secret of the user's installations with the id it had.
class VornLocalFactorSecretArchiveRecord : public Mapable {
public:
    static constexpr std::int64_t UNSET_ID = std::numeric_limits<std::int64_t>::min();

    VornLocalFactorSecretArchiveRecord() = default;
    VornLocalFactorSecretArchiveRecord(const OptBytes& secret, std::int64_t id) : secret_(secret), secretId_(id) {}

    const OptBytes& getSecret() const { return secret_; }
    void setSecret(const OptBytes& secret) { secret_ = secret; }
    std::int64_t getSecretId() const { return secretId_; }
    void setSecretId(std::int64_t id) { secretId_ = id; }

    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

private:
    OptBytes secret_;
    std::int64_t secretId_ = UNSET_ID;
};

}  // namespace vorn
