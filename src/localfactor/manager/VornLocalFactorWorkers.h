#pragma once

#include <memory>

#include "localfactor/lifecycle/VornLocalFactorControl.h"
#include "localfactor/link/VornLocalFactorReplica.h"
#include "localfactor/sync/VornLocalFactorSynchronization.h"
#include "localfactor/sync/VornLocalFactorUpdate.h"
#include "localfactor/lifecycle/VornLocalFactorUtils.h"

namespace vorn {

class VornLocalFactorMain;

// Makes the five workers of each manager, each given the manager. This base
// makes the workers of this layer; tests derive to script them.
class VornLocalFactorWorkers {
public:
    virtual ~VornLocalFactorWorkers() = default;
    virtual std::unique_ptr<VornLocalFactorSynchronization> newSynchronization(VornLocalFactorMain& main) const;
    virtual std::unique_ptr<VornLocalFactorUpdate> newUpdate(VornLocalFactorMain& main) const;
    virtual std::unique_ptr<VornLocalFactorControl> newControl(VornLocalFactorMain& main) const;
    virtual std::unique_ptr<VornLocalFactorUtils> newUtils(VornLocalFactorMain& main) const;
    virtual std::unique_ptr<VornLocalFactorReplica> newReplica(VornLocalFactorMain& main) const;
};

}  // namespace vorn
