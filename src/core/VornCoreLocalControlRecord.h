#pragma once

#include <cstdint>
#include <memory>

#include "core/VornCoreChars.h"
#include "core/VornCoreIdRecord.h"
#include "vocabulary/VornObjectMethod.h"

namespace vorn {

// One registration of local input: which identity, extension object and
// method a local index stands for.
class VornCoreLocalControlRecord {
public:
    const std::shared_ptr<VornCoreIdRecord>& getIdRecord() const { return idRecord_; }
    void setIdRecord(std::shared_ptr<VornCoreIdRecord> record) { idRecord_ = std::move(record); }
    std::int32_t getExObjectIndex() const { return exObjectIndex_; }
    void setExObjectIndex(std::int32_t index) { exObjectIndex_ = index; }
    VornObjectMethod getExObjectMethod() const { return exObjectMethod_; }
    void setExObjectMethod(VornObjectMethod method) { exObjectMethod_ = method; }
    const OptChars& getLocalIndex() const { return localIndex_; }
    // Keeps its own copy.
    void setLocalIndex(const OptChars& localIndex) { localIndex_ = localIndex; }

private:
    std::shared_ptr<VornCoreIdRecord> idRecord_ = std::make_shared<VornCoreIdRecord>();
    std::int32_t exObjectIndex_ = -1;
    VornObjectMethod exObjectMethod_ = VornObjectMethod::VOM_UNKNOWN;
    OptChars localIndex_;
};

}  // namespace vorn
