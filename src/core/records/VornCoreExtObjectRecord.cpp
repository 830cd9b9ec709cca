#include "core/records/VornCoreExtObjectRecord.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

std::int64_t VornCoreExtObjectRecord::checkedTimeStamp(std::int64_t value, std::int64_t current) {
    if (value == std::numeric_limits<std::int64_t>::max()) {
        return current;
    }
    if (value <= 0) {
        unsupported();
    }
    return value;
}

void VornCoreExtObjectRecord::map(MappedObject& node) const {
    node.add("objectName", VornCoreChars::toUtf8(objectName_));
    node.add("vuxUrl", vuxUrl_);
    node.add("lastVuxSyncTimeStamp", lastVuxSyncTimeStamp_);
    node.add("lastVornSyncTimeStamp", lastVornSyncTimeStamp_);
    node.add("cryptoKey", cryptoKey_);
    node.add("encryptedBrowserVariables", VornCoreMapping::listValue(encryptedBrowserVariables_));
    node.add("encryptionPublicKey", encryptionPublicKey_);
}

void VornCoreExtObjectRecord::unmap(const MappedObject& node) {
    if (node.containsKey("objectName")) {
        objectName_ = VornCoreChars::fromUtf8(node.getString("objectName"));
    }
    vuxUrl_ = node.getString("vuxUrl", vuxUrl_);
    lastVuxSyncTimeStamp_ = VornCoreMapping::requireLong(node, "lastVuxSyncTimeStamp", lastVuxSyncTimeStamp_);
    lastVornSyncTimeStamp_ = VornCoreMapping::requireLong(node, "lastVornSyncTimeStamp", lastVornSyncTimeStamp_);
    cryptoKey_ = node.getByteArray("cryptoKey", cryptoKey_);
    if (auto list = VornCoreMapping::readList<VornCoreBrowserVariableRecord>(node, "encryptedBrowserVariables",
                                                                             encryptedBrowserVariables_)) {
        encryptedBrowserVariables_ = std::move(*list);
    } else {
        encryptedBrowserVariables_.clear();
    }
    encryptionPublicKey_ = node.getByteArray("encryptionPublicKey", encryptionPublicKey_);
}

}  // namespace vorn
