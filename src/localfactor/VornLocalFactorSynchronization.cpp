#include "localfactor/VornLocalFactorSynchronization.h"

#include "vocabulary/CoreErrors.h"
#include "vocabulary/UnsupportedOperationException.h"

namespace vorn {

VornReturnCode VornLocalFactorSynchronization::doBroadcastToAll(const Servers&, const ActionRecords&, bool) {
    throw UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE));
}

}  // namespace vorn
