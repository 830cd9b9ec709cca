#include "env/VornBuildParamsProduct.h"

#include <limits>

namespace vorn {

VornBuildParamsProduct::VornBuildParamsProduct() {
    setVornMemoryRecordVersion(std::string("NONE"));
    setDataPath("." + std::string(FILE_SEPARATOR) + "data" + std::string(FILE_SEPARATOR));
    setVornSecondaryFileDelay(100);
    setVornFileDigestMethod(std::string("SHA-256"));
    setVornSpValidityTime(std::numeric_limits<std::int64_t>::max());
    setVornSpOrangeTime(0);
    setVornSpValidityCount(std::numeric_limits<std::int32_t>::max());
    setVornSpOrangeCount(0);
    setVornSpSharedSecretLength(8);
    setVornSpAuthKeyLength(0);
    setVornSpReplicaKeyLength(8);
    setVornSpRandomStringLength(8);
    setVornSpAsymetricKeySize(112);
}

}  // namespace vorn
