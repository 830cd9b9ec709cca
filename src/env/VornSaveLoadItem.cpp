#include "env/VornSaveLoadItem.h"

#include "foundation/records/MappedObject.h"

namespace vorn {

void VornSaveLoadItem::map(MappedObject& target) const { target.add("memRecord", memRecord_); }

void VornSaveLoadItem::unmap(const MappedObject& source) {
    if (!source.containsKey("memRecord")) {
        return;
    }
    auto record = source.getObject<VornCoreIdRecord>("memRecord");
    memRecord_ = record ? std::make_shared<VornCoreIdRecord>(std::move(*record)) : nullptr;
}

}  // namespace vorn
