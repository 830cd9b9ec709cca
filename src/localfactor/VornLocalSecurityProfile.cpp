/*
 * Supplies the cipher name for secret sync from the core constants, as a fresh string.
 */
#include "localfactor/VornLocalSecurityProfile.h"

#include "core/VornCoreConstants.h"

namespace vorn {

std::string VornLocalSecurityProfile::getLfSecretSyncEncryptionAlgorithm() const {
    return std::string(VornCoreConstants::LF_SECRET_SYNC_CIPHER);
}

}  // namespace vorn
