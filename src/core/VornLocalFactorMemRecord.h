#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VornLocalFactorBaseRecord.h"

namespace vorn {

// The local-factor memory of one user: the user id and the user's factors.
class VornLocalFactorMemRecord {
public:
    using LfRecords = std::vector<std::shared_ptr<VornLocalFactorBaseRecord>>;

    virtual ~VornLocalFactorMemRecord() = default;
    std::int32_t getUserId() const { return userId_; }
    void setUserId(std::int32_t id) { userId_ = id; }
    // The live list of the user's factors.
    LfRecords& getLFRecord() { return lfRecord_; }
    const LfRecords& getLFRecord() const { return lfRecord_; }

private:
    std::int32_t userId_ = 0;
    LfRecords lfRecord_;
};

}  // namespace vorn
