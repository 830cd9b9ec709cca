#pragma once

#include <cstdint>
#include <memory>

#include "core/VornCoreChars.h"
#include "core/records/VornCoreIdRecord.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

// One registration of local input: which identity, extension object and
// method a local index stands for.
class VornCoreLocalControlRecord {
public:
    const std::shared_ptr<VornCoreIdRecord>& getIdRecord() const { return idRecord_; }
    void setIdRecord(std::shared_ptr<VornCoreIdRecord> record) { idRecord_ = std::move(record); }
    std::int32_t getExtObjectIndex() const { return extObjectIndex_; }
    void setExtObjectIndex(std::int32_t index) { extObjectIndex_ = index; }
    VornObjectMethod getExtObjectMethod() const { return extObjectMethod_; }
    void setExtObjectMethod(VornObjectMethod method) { extObjectMethod_ = method; }
    const OptChars& getLocalIndex() const { return localIndex_; }
    // Keeps its own copy.
    void setLocalIndex(const OptChars& localIndex) { localIndex_ = localIndex; }

private:
    std::shared_ptr<VornCoreIdRecord> idRecord_ = std::make_shared<VornCoreIdRecord>();
    std::int32_t extObjectIndex_ = -1;
    VornObjectMethod extObjectMethod_ = VornObjectMethod::VOM_UNKNOWN;
    OptChars localIndex_;
};

}  // namespace vorn
