#include "app/records/ServiceVO.h"

#include "app/tables/TableRecords.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

void ServiceVO::map(MappedObject& target) const {
    target.add("name", getName());
    target.add("version", version_);
    target.add("providerName", getProviderName());
    target.add("description", getDescription());
    target.add("providerUrl", getProviderUrl());
    target.add("visibility", getVisibility());
    if (getImage()) {
        target.add("image", *getImage());
    }
    target.add("scope", getScope());
    target.add("deleted", isDeleted());
}

void ServiceVO::unmap(const MappedObject& source) {
    setName(source.getString("name"));
    version_ = source.getString("version");
    setProviderName(source.getString("providerName"));
    setDescription(source.getString("description"));
    setProviderUrl(source.getString("providerUrl"));
    setVisibility(TableRecords::requiredInt(source, "visibility"));
    setImage(source.getString("image", std::nullopt));
    setScope(source.getString("scope", std::nullopt));
    setDeleted(source.getBoolean("deleted", false));
}

}  // namespace vorn
