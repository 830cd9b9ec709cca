#pragma once

#include "core/VornCoreChars.h"

#include <memory>
#include <vector>

namespace vorn {

class VornCoreActionRecord;
class VornCoreExtObjectRecord;
class VornCoreIdRecord;
class VornCoreRunEngine;
class VornLocalFactorMain;

// The update worker of a manager: applies received local-factor
// synchronisation records. What the manager needs of it is here; received
// records change nothing until it is built.
class VornLocalFactorUpdate {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    explicit VornLocalFactorUpdate(VornLocalFactorMain& main) : main_(main) {}
    virtual ~VornLocalFactorUpdate() = default;
    VornLocalFactorUpdate(const VornLocalFactorUpdate&) = delete;
    VornLocalFactorUpdate& operator=(const VornLocalFactorUpdate&) = delete;

    // Whether received data came from a newer client version than this one.
    virtual bool isNewerVorn() { return false; }
    virtual void updateLf(const std::shared_ptr<VornCoreIdRecord>& /*record*/, VornCoreRunEngine& /*engine*/,
                          const std::shared_ptr<VornCoreExtObjectRecord>& /*objectRecord*/,
                          const ActionRecords& /*actionInputRecords*/) {}

    // The server whose replica factor was re-initialised in this run.
    virtual void setReinitSpid(const OptChars& spid) { reinitSpid_ = spid; }
    const OptChars& getReinitSpid() const { return reinitSpid_; }

protected:
    VornLocalFactorMain& main_;
    OptChars reinitSpid_;
};

}  // namespace vorn
