#pragma once

#include <memory>

#include "core/records/VornCoreIdRecord.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// One identity of the identity file's body.
class VornSaveLoadItem : public Mapable {
public:
    VornSaveLoadItem() = default;
    explicit VornSaveLoadItem(std::shared_ptr<VornCoreIdRecord> record) : memRecord_(std::move(record)) {}

    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

    const std::shared_ptr<VornCoreIdRecord>& getMemRecord() const { return memRecord_; }
    void setMemRecord(std::shared_ptr<VornCoreIdRecord> record) { memRecord_ = std::move(record); }

private:
    std::shared_ptr<VornCoreIdRecord> memRecord_;
};

}  // namespace vorn
