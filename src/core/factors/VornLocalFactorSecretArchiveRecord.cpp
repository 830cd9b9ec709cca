#include "core/factors/VornLocalFactorSecretArchiveRecord.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

void VornLocalFactorSecretArchiveRecord::map(MappedObject& target) const {
    target.add("secret", secret_);
    target.add("secretId", secretId_);
}

void VornLocalFactorSecretArchiveRecord::unmap(const MappedObject& source) {
    secret_ = source.getByteArray("secret", secret_);
    secretId_ = VornCoreMapping::requireLong(source, "secretId", secretId_);
}

}  // namespace vorn
