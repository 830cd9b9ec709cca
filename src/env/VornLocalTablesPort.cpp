// VornLocalTablesPort: what the tables' users share beyond the port's own operations.
#include "env/VornLocalTablesPort.h"

namespace vorn {

bool VornLocalTablesPort::deleteServicesOfScope(const std::string& scope) {
    if (scope.empty()) {
        return false;
    }
    bool dropped = false;
    for (const auto& service : getServices()) {
        if (service && service->getScope() == scope && service->getName()) {
            deleteServiceBySpId(*service->getName());
            dropped = true;
        }
    }
    return dropped;
}

}  // namespace vorn
