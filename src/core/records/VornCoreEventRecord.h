#pragma once

#include <cstdint>

#include "core/VornCoreChars.h"
#include "core/records/VornCoreEventType.h"
#include "foundation/records/Mapable.h"

namespace vorn {

// One synchronisation event handled for one identity.
class VornCoreEventRecord : public Mapable {
public:
    VornCoreEventRecord() = default;
    VornCoreEventRecord(OptChars id, std::int64_t timeStamp, VornCoreEventType type, std::int32_t index)
        : id_(std::move(id)), timeStamp_(timeStamp), index_(index), type_(type) {}

    const OptChars& getId() const { return id_; }
    const OptChars& getSpid() const { return spid_; }
    std::int64_t getTimeStamp() const { return timeStamp_; }
    std::int32_t getIndex() const { return index_; }
    VornCoreEventType getType() const { return type_; }
    bool isConfirmed() const { return confirmed_; }
    void setSpid(OptChars spid) { spid_ = std::move(spid); }
    void setConfirmed(bool confirmed) { confirmed_ = confirmed; }

    void map(MappedObject& node) const override;
    void unmap(const MappedObject& node) override;

private:
    OptChars id_;
    OptChars spid_;
    std::int64_t timeStamp_ = 0;
    std::int32_t index_ = 0;
    VornCoreEventType type_ = VornCoreEventType::VORN_EVENT_TYPE_UNKNOWN;
    bool confirmed_ = false;
};

}  // namespace vorn
