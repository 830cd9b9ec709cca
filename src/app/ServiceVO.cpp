/*
 * Converts a service to and from a keyed MappedObject. Both directions must use the same key
 * strings, or a stored record loses fields when it is read back.
 */
#include "app/ServiceVO.h"

#include "app/TableRecords.h"
#include "foundation/MappedObject.h"

namespace vorn {

void ServiceVO::map(MappedObject& target) const {
    target.add("name", name_);
    target.add("version", version_);
    target.add("providerName", providerName_);
    target.add("description", description_);
    target.add("providerUrl", providerUrl_);
    target.add("visibility", visibility_);
    if (image_) {
        target.add("image", *image_);
    }
    target.add("scope", scope_);
    target.add("deleted", deleted_);
}

// Assigns every field, so a reused object keeps no old image, scope or deleted flag when the
// source lacks those keys.
void ServiceVO::unmap(const MappedObject& source) {
    name_ = source.getString("name");
    version_ = source.getString("version");
    providerName_ = source.getString("providerName");
    description_ = source.getString("description");
    providerUrl_ = source.getString("providerUrl");
    visibility_ = TableRecords::requiredInt(source, "visibility");
    image_ = source.getString("image", std::nullopt);
    scope_ = source.getString("scope", std::nullopt);
    deleted_ = source.getBoolean("deleted", false);
}

}  // namespace vorn
