#include "env/VornSaveLoadInfo.h"

#include "foundation/records/MappedObject.h"

namespace vorn {

void VornSaveLoadInfo::map(MappedObject& target) const {
    target.add("version", version_);
    target.add("hash", hash_);
    target.add("globalacu", globalacu_);
}

void VornSaveLoadInfo::unmap(const MappedObject& source) {
    version_ = source.getString("version", version_);
    hash_ = source.getByteArray("hash", hash_);
    globalacu_ = source.getByteArray("globalacu", globalacu_);
}

}  // namespace vorn
