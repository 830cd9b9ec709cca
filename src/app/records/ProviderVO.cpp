#include "app/records/ProviderVO.h"

#include "app/tables/TableRecords.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

void ProviderVO::map(MappedObject& target) const {
    target.add("mName", getName());
    target.add("mVersion", version_);
    target.add("mProviderName", getProviderName());
    target.add("mDescription", description_);
    target.add("mProviderUrl", getProviderUrl());
    target.add("mSecurityLevel", getSecurityLevel());
    target.add("mVisibility", getVisibility());
    if (getImage()) {
        target.add("image", *getImage());
    }
    target.add("deleted", deleted_);
}

void ProviderVO::unmap(const MappedObject& source) {
    setName(source.getString("mName"));
    version_ = source.getString("mVersion");
    setProviderName(source.getString("mProviderName"));
    description_ = source.getString("mDescription");
    setProviderUrl(source.getString("mProviderUrl"));
    setSecurityLevel(TableRecords::requiredInt(source, "mSecurityLevel"));
    setVisibility(TableRecords::requiredInt(source, "mVisibility"));
    setImage(source.getString("image", std::nullopt));
    deleted_ = source.getBoolean("deleted", false);
}

}  // namespace vorn
