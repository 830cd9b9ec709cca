#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/localfactor/LocalFactorTechnology.h"

namespace vorn {

// One local factor of the user (the personal factor, a comfort factor or the
// replica factor), with one provider record per server that holds a
// reference of it, in the order added. The factor's secret is never stored.
class VornLocalFactorBaseRecord : public Mapable {
public:
    using SpRecords = std::vector<std::shared_ptr<VornLocalFactorProviderRecord>>;
    static constexpr std::int32_t UNSET = std::numeric_limits<std::int32_t>::min();

    const std::optional<std::string>& getLfId() const { return lfId_; }
    void setLfId(std::optional<std::string> id) { lfId_ = std::move(id); }
    const std::optional<std::string>& getLfDisplayName() const { return lfDisplayName_; }
    void setLfDisplayName(std::optional<std::string> name) { lfDisplayName_ = std::move(name); }
    // For a picture keyboard, the id of its stored board.
    const std::optional<std::string>& getLfInternalId() const { return lfInternalId_; }
    void setLfInternalId(std::optional<std::string> id) { lfInternalId_ = std::move(id); }
    LocalFactorTechnology getLocalFactorTechnologyIndex() const { return technology_; }
    void setLocalFactorTechnologyIndex(LocalFactorTechnology technology) { technology_ = technology; }
    // The live list: callers add, remove and reorder through it.
    SpRecords& getSpRecordList() { return spRecordList_; }
    const SpRecords& getSpRecordList() const { return spRecordList_; }
    // Position of the factor that stands in for this one in the user's list; UNSET for none.
    std::int32_t getAlternativeLf() const { return alternativeLf_; }
    void setAlternativeLf(std::int32_t position) { alternativeLf_ = position; }

    // Positions lie within the list.
    const std::shared_ptr<VornLocalFactorProviderRecord>& getSpRecord(std::int32_t position) const;
    std::shared_ptr<VornLocalFactorProviderRecord> removeSpRecord(std::int32_t position);
    // The first record with that spid and that vector type; none when there is none.
    std::shared_ptr<VornLocalFactorProviderRecord> getSpRecordBySpid(const OptChars& spid, AuthVectorType type) const;
    std::int32_t getSpRecordIndexBySpid(const OptChars& spid, AuthVectorType type) const;
    // Whether any record has that spid, whatever its vector type.
    bool isSpRecordBySpid(const OptChars& spid) const;
    // Appends the record, or merges it into the first one of the same spid:
    // a placeholder takes its settings and pending reference, a revoked or
    // empty one (or any one when forced) its reference; a referenced one
    // refuses with "unsupported feature" and nothing changes.
    void addSpRecord(std::shared_ptr<VornLocalFactorProviderRecord> record, bool force);
    // Revokes the reference of the record at that position; `forget` drops
    // the revocation too. A record without a reference id stays as it is.
    void removeRf(std::int32_t position, const OptBytes& revocationId, bool forget);

    void map(MappedObject& target) const override;
    // "lfHashHelp" stands for a missing or null "lfInternalId" in older files.
    void unmap(const MappedObject& source) override;

private:
    std::optional<std::string> lfId_;
    std::optional<std::string> lfDisplayName_;
    std::optional<std::string> lfInternalId_;
    LocalFactorTechnology technology_ = LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN;
    SpRecords spRecordList_;
    std::int32_t alternativeLf_ = UNSET;
};

}  // namespace vorn
