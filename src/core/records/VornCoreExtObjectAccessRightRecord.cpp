#include "core/records/VornCoreExtObjectAccessRightRecord.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

namespace {
MapValue methodValue(VornObjectMethod method) {
    const auto value = method.getValue();
    return value ? MapValue(std::string(*value)) : MapValue(nullptr);
}
}  // namespace

void VornCoreExtObjectAccessRightRecord::map(MappedObject& node) const {
    node.add("enabledMethodString", methodValue(enabledMethod_));
    node.add("enabledSpid", enabledSpid_ ? MapValue(*enabledSpid_) : MapValue(nullptr));
    node.add("localInputObjectMethodString", methodValue(localInputObjectMethod_));
    node.add("localIndex", localIndex_ ? MapValue(*localIndex_) : MapValue(nullptr));
}

void VornCoreExtObjectAccessRightRecord::unmap(const MappedObject& node) {
    enabledMethod_ = VornCoreMapping::readConstant<VornObjectMethod>(node, "enabledMethodString", "enabledMethod");
    enabledSpid_ = node.getCharArray("enabledSpid", enabledSpid_);
    localInputObjectMethod_ =
        VornCoreMapping::readConstant<VornObjectMethod>(node, "localInputObjectMethodString", "localInputObjectMethod");
    localIndex_ = node.getCharArray("localIndex", localIndex_);
}

}  // namespace vorn
