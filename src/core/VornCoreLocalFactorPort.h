#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "vocabulary/Bytes.h"
#include "vocabulary/Installed.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreEnv;
class VornCoreExtObjectRecord;
class VornCoreIdRecord;
class VornCoreLocalSecurityProfile;
class VornCoreMemory;
class VornCoreRunEngine;
class VornCoreRunPort;

// The local-factor manager of one run as the identity core, the run driver
// and the public entry reach it. The local-factor layer installs its factory
// in `ref`. Without one, runs get a manager that knows no factor, home server
// or replica: updates do nothing, queries answer no, and factor operations
// raise the unsupported-feature error (which the public entry reports as
// VORN_RC_KO).
class VornCoreLocalFactorPort {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    virtual ~VornCoreLocalFactorPort() = default;
    virtual void removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool temporary) = 0;
    virtual VornCoreMemory& getCoreMemory() = 0;
    virtual const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const = 0;

    // --- what the run driver calls
    // The final update for the identity record a run processed, at its normal end.
    virtual void finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>& /*record*/) {}
    // Applies the local-factor synchronisation records among the received actions.
    virtual void updateLf(const std::shared_ptr<VornCoreIdRecord>& /*record*/, VornCoreRunEngine& /*engine*/,
                          const std::shared_ptr<VornCoreExtObjectRecord>& /*objectRecord*/,
                          const ActionRecords& /*actionInputRecords*/) {}
    virtual std::optional<std::string> getMyHomeVuxGuiUrl() { return std::nullopt; }
    virtual OptChars getReplicaVuxSpid() { return std::nullopt; }
    virtual bool isPfMultiuse() { return false; }
    // A pending local-factor confirmation to hand to a secondary server, or none.
    virtual std::shared_ptr<VornCoreActionRecord> getLfConfirmation() { return nullptr; }
    virtual bool isReplicaFactor(const std::shared_ptr<VornCoreIdRecord>& /*record*/) { return false; }
    virtual bool isMyHomeVux(const std::optional<std::string>& /*url*/) { return false; }

    // --- what the public entry calls; each saves the store itself
    virtual VornReturnCode changePersonalFactor();
    virtual VornReturnCode recoverPersonalFactor();
    // VORN_RC_NTD when there is no identity for the provider.
    virtual VornReturnCode removeTheVux(const OptChars& spId);
    virtual VornReturnCode addComfortFactor(VornCoreRunPort& core);
    virtual VornReturnCode removeComfortFactor(VornCoreRunPort& core);
    virtual bool isAvailablePersonalFactor() { return false; }
    virtual bool isAvailableComfortFactor() { return false; }
    virtual bool allowAddComfortFactor() { return false; }

    // Makes the manager of a run: `position` of the user's local-factor record
    // (-1 for none), the identity index and the environment.
    class Factory {
    public:
        virtual ~Factory() = default;
        virtual std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t position,
                                                                std::int32_t index, const VornCoreEnv& env) const = 0;
    };
    static Installed<const Factory> ref;
    // The installed factory's manager, or the factor-less one.
    static std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t position,
                                                           std::int32_t index, const VornCoreEnv& env);
};

}  // namespace vorn
