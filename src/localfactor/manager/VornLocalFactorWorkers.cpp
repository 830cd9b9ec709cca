#include "localfactor/manager/VornLocalFactorWorkers.h"

namespace vorn {

std::unique_ptr<VornLocalFactorSynchronization> VornLocalFactorWorkers::newSynchronization(
    VornLocalFactorMain& main) const {
    return std::make_unique<VornLocalFactorSynchronization>(main);
}

std::unique_ptr<VornLocalFactorUpdate> VornLocalFactorWorkers::newUpdate(VornLocalFactorMain& main) const {
    return std::make_unique<VornLocalFactorUpdate>(main);
}

std::unique_ptr<VornLocalFactorControl> VornLocalFactorWorkers::newControl(VornLocalFactorMain& main) const {
    return std::make_unique<VornLocalFactorControl>(main);
}

std::unique_ptr<VornLocalFactorUtils> VornLocalFactorWorkers::newUtils(VornLocalFactorMain& main) const {
    return std::make_unique<VornLocalFactorUtils>(main);
}

std::unique_ptr<VornLocalFactorReplica> VornLocalFactorWorkers::newReplica(VornLocalFactorMain& main) const {
    return std::make_unique<VornLocalFactorReplica>(main);
}

}  // namespace vorn
