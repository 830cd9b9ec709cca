#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/CharArray.h"

#include "vocabulary/VornReturnCode.h"

namespace vorn {

class VornCoreIdRecord;
class VornCoreRunEngine;
class VornLocalFactorExchange;
class VornLocalFactorMain;

// The utility worker of a manager: the factor secrets and their buffer, the
// verification through the user's other servers, recovery and removal of
// factor data, reference changes. What the manager itself needs of it is
// here; verification through another server answers "no verification took
// place" (VORN_RC_UNKNOWN) until it is built.
class VornLocalFactorUtils {
public:
    using SecretView = std::optional<std::span<const std::uint8_t>>;

    explicit VornLocalFactorUtils(VornLocalFactorMain& main) : main_(main) {}
    virtual ~VornLocalFactorUtils() = default;
    VornLocalFactorUtils(const VornLocalFactorUtils&) = delete;
    VornLocalFactorUtils& operator=(const VornLocalFactorUtils&) = delete;

    // The servers (spid texts) that accepted the factor in this run; the manager appends.
    std::vector<std::string>& getSecondaryLfVerifiedVuxList() { return secondaryLfVerifiedVuxList_; }

    // The personal factor of the record at `position`: the buffered digest
    // while the buffer allows, else the user's entry, digested with the local
    // hash method and buffered. VORN_RC_OK with a secret, the entry's code otherwise.
    virtual std::shared_ptr<VornLocalFactorExchange> getPersonalFactorSecret(std::int32_t position,
                                                                             std::int32_t bufferTime);
    // Verifies the entered factor through the user's home or replica server
    // in a nested run; VORN_RC_OK when that server accepted it.
    virtual VornReturnCode secondaryVerifyLocalFactor(SecretView secret, std::int32_t lfIndex, std::int64_t value,
                                                      VornCoreRunEngine* engine);
    // Recovery of the personal factor. Without a revocation list (as the
    // removal of the last server asks): removes every factor and, unless a
    // revocation is pending in the run, the replica server, the shared secret
    // and the home server; writes the identity file.
    virtual VornReturnCode doRecoverPersonalFactor(bool others, const std::vector<CharArray>& spIds);
    // Removes the factor at `position` with its buffer, repairs the links
    // between alternative factors and writes the identity file.
    virtual void removeLocalFactorData(std::int32_t position);
    // Clears the replica server and sets the role REPLICA_TYPE_NONE.
    virtual void resetLocalReplica();
    // A server-ordered new reference of the replica factor: proved, then confirmed.
    virtual void doRfReferenceChange(VornCoreIdRecord& record, VornCoreRunEngine& engine);
    virtual void confirmRfChangeSuccess(VornCoreIdRecord& record, VornCoreRunEngine& engine);

protected:
    VornLocalFactorMain& main_;

private:
    std::vector<std::string> secondaryLfVerifiedVuxList_;
};

}  // namespace vorn
