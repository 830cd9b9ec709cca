#include "objects/VornCoreExtObjectInitLookup.h"

#include <string>
#include <utility>

#include "core/VornCoreMath.h"
#include "vocabulary/errors/UnsupportedFeature.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

std::shared_ptr<VornCoreActionRecord> VornCoreExtObjectInitLookup::request(VornCoreEnginePort& engine, EOPTypeName type) {
    std::shared_ptr<VornCoreActionRecord> found;
    for (const auto& record : engine.getAllActionInputRecords()) {
        if (record && record->getObjectMethod() == VornObjectMethod::VOM_INIT && record->getObjectType() == type) {
            found = record;
        }
    }
    return found;
}

std::shared_ptr<VornCoreActionRecord> VornCoreExtObjectInitLookup::requiredRequest(VornCoreEnginePort& engine,
                                                                                EOPTypeName type) {
    auto found = request(engine, type);
    if (!found) {
        unsupported();
    }
    return found;
}

std::int32_t VornCoreExtObjectInitLookup::find(const OptChars& name, EOPTypeName type, const VornCoreIdRecord& identity) {
    return VornCoreMath::findExtObject(name, type, VornObjectMethod::VOM_INIT, &identity);
}

bool VornCoreExtObjectInitLookup::isMissing(std::int32_t index) {
    return index == VornCoreMath::EXT_NONE || index == VornCoreMath::EXT_STATIC;
}

std::int32_t VornCoreExtObjectInitLookup::add(VornCoreIdRecord& identity, const OptChars& name, EOPTypeName type,
                                             std::shared_ptr<VornCoreExtObjectRecord> record,
                                             std::shared_ptr<VornCoreExtObjectProfile> profile) {
    identity.addExtObjectRecord(std::move(record), std::move(profile));
    const std::int32_t index = find(name, type, identity);
    if (index < 0 || index > identity.getLastExtObjectIndex()) {
        unsupported();
    }
    return index;
}

}  // namespace vorn
