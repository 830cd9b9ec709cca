#pragma once

#include "core/VornCoreChars.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

// One execute right of an extension object: a server right (method and
// provider) or a local right (local-input method and local index).
class VornCoreExtObjectAccessRightRecord : public Mapable {
public:
    VornObjectMethod getEnabledMethod() const { return enabledMethod_; }
    void setEnabledMethod(VornObjectMethod method) { enabledMethod_ = method; }
    const OptChars& getEnabledSpid() const { return enabledSpid_; }
    void setEnabledSpid(OptChars spid) { enabledSpid_ = std::move(spid); }
    VornObjectMethod getLocalInputObjectMethod() const { return localInputObjectMethod_; }
    void setLocalInputObjectMethod(VornObjectMethod method) { localInputObjectMethod_ = method; }
    const OptChars& getLocalIndex() const { return localIndex_; }
    void setLocalIndex(OptChars index) { localIndex_ = std::move(index); }

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    VornObjectMethod enabledMethod_ = VornObjectMethod::VOM_UNKNOWN;
    OptChars enabledSpid_;
    VornObjectMethod localInputObjectMethod_ = VornObjectMethod::VOM_UNKNOWN;
    OptChars localIndex_;
};

}  // namespace vorn
