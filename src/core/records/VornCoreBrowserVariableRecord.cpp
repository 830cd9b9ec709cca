#include "core/records/VornCoreBrowserVariableRecord.h"

#include "core/convertors/VornCoreMapping.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

void VornCoreBrowserVariableRecord::map(MappedObject& node) const {
    node.add("variableName", variableName_);
    node.add("variableScope", VornCoreChars::toUtf8(variableScope_));
    node.add("verificationLevel", verificationLevel_.getLevel());
    node.add("variableEncryptedValue", variableEncryptedValue_);
    node.add("key", key_);
    node.add("keyId", keyId_);
}

void VornCoreBrowserVariableRecord::unmap(const MappedObject& node) {
    variableName_ = node.getString("variableName", variableName_);
    if (node.containsKey("variableScope")) {
        variableScope_ = VornCoreChars::fromUtf8(node.getString("variableScope"));
    }
    if (node.containsKey("verificationLevel")) {
        verificationLevel_ =
            BrowserVariableVerificationLevel::create(VornCoreMapping::requireInt(node, "verificationLevel", -1));
    }
    variableEncryptedValue_ = node.getByteArray("variableEncryptedValue", variableEncryptedValue_);
    key_ = node.getByteArray("key", key_);
    keyId_ = VornCoreMapping::requireLong(node, "keyId", keyId_);
}

}  // namespace vorn
