#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornLocalFactorProviderRecord.h"
#include "vocabulary/LocalFactorTechnology.h"

namespace vorn {

// One local factor of the user, with one provider record per server that
// holds a reference of it.
class VornLocalFactorBaseRecord {
public:
    using SpRecords = std::vector<std::shared_ptr<VornLocalFactorProviderRecord>>;
    static constexpr std::int32_t UNSET = std::numeric_limits<std::int32_t>::min();

    virtual ~VornLocalFactorBaseRecord() = default;

    const std::optional<std::string>& getLfId() const { return lfId_; }
    void setLfId(std::optional<std::string> id) { lfId_ = std::move(id); }
    const std::optional<std::string>& getLfDisplayName() const { return lfDisplayName_; }
    void setLfDisplayName(std::optional<std::string> name) { lfDisplayName_ = std::move(name); }
    // For a picture keyboard, the id of its stored board.
    const std::optional<std::string>& getLfInternalId() const { return lfInternalId_; }
    void setLfInternalId(std::optional<std::string> id) { lfInternalId_ = std::move(id); }
    LocalFactorTechnology getLocalFactorTechnologyIndex() const { return technology_; }
    void setLocalFactorTechnologyIndex(LocalFactorTechnology technology) { technology_ = technology; }
    // The live list.
    SpRecords& getSpRecordList() { return spRecordList_; }
    const SpRecords& getSpRecordList() const { return spRecordList_; }
    std::int32_t getAlternativeLf() const { return alternativeLf_; }
    void setAlternativeLf(std::int32_t position) { alternativeLf_ = position; }

private:
    std::optional<std::string> lfId_;
    std::optional<std::string> lfDisplayName_;
    std::optional<std::string> lfInternalId_;
    LocalFactorTechnology technology_ = LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN;
    SpRecords spRecordList_;
    std::int32_t alternativeLf_ = UNSET;
};

}  // namespace vorn
