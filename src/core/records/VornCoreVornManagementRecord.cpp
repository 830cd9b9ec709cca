#include "core/records/VornCoreVornManagementRecord.h"

#include "foundation/records/MappedObject.h"

namespace vorn {

VornCoreVornManagementRecord& VornCoreVornManagementRecord::doVornIdUpdate(const VornCoreVornId* id) {
    if (id == nullptr) {
        return *this;
    }
    if (id->getVornColor()) {
        vornColor_ = id->getVornColor();
    }
    if (id->getVornName()) {
        vornName_ = id->getVornName();
    }
    if (id->getVornType()) {
        vornType_ = id->getVornType();
    }
    return *this;
}

void VornCoreVornManagementRecord::map(MappedObject& node) const {
    node.add("vornName", vornName_);
    node.add("vornType", vornType_);
    node.add("vornColor", vornColor_ ? MapValue(vornColor_->getRGB()) : MapValue(nullptr));
}

void VornCoreVornManagementRecord::unmap(const MappedObject& node) {
    vornName_ = node.getString("vornName", vornName_);
    vornType_ = node.getString("vornType", vornType_);
    const auto current = vornColor_ ? std::optional<std::int32_t>(vornColor_->getRGB()) : std::nullopt;
    const auto color = node.getInt("vornColor", current);
    vornColor_ = color ? std::optional<Color>(Color(*color)) : std::nullopt;
}

}  // namespace vorn
