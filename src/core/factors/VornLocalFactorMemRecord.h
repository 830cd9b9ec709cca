#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorSecretArchiveRecord.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "foundation/records/Mapable.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/client/ReplicaType.h"

namespace vorn {

// The stored local-factor memory of one user: the user's factors, the
// shared secret of the user's installations with its id and the archive of
// earlier ones, the home server and the replica server with this
// installation's role. It also carries, never stored, one entered-secret
// buffer per factor, parallel to the factors by position. The identity file
// keeps the list of these records under "lfMemRecord".
class VornLocalFactorMemRecord : public Mapable {
public:
    using LfRecords = std::vector<std::shared_ptr<VornLocalFactorBaseRecord>>;
    using TmpLfRecords = std::vector<std::shared_ptr<VornLocalFactorTemporaryBaseRecord>>;
    using Archive = std::vector<std::shared_ptr<VornLocalFactorSecretArchiveRecord>>;
    static constexpr std::int64_t UNSET_ID = std::numeric_limits<std::int64_t>::min();

    std::int32_t getUserId() const { return userId_; }
    void setUserId(std::int32_t id) { userId_ = id; }
    // The live list of the user's factors.
    LfRecords& getLFRecord() { return lfRecord_; }
    const LfRecords& getLFRecord() const { return lfRecord_; }
    void setLFRecord(LfRecords list) { lfRecord_ = std::move(list); }
    const OptBytes& getVornSharedSecret() const { return vornSharedSecret_; }
    void setVornSharedSecret(const OptBytes& secret) { vornSharedSecret_ = secret; }
    std::int64_t getVornSharedSecretId() const { return vornSharedSecretId_; }
    void setVornSharedSecretId(std::int64_t id) { vornSharedSecretId_ = id; }
    // The live archive, oldest first.
    Archive& getVornSharedSecretArchive() { return vornSharedSecretArchive_; }
    const Archive& getVornSharedSecretArchive() const { return vornSharedSecretArchive_; }
    void addVornSharedSecretArchiveItem(std::shared_ptr<VornLocalFactorSecretArchiveRecord> item) {
        vornSharedSecretArchive_.push_back(std::move(item));
    }
    void clearVornSharedSecretArchive() { vornSharedSecretArchive_.clear(); }
    // The live list of entered-secret buffers.
    TmpLfRecords& getTmpLfRecord() { return tmpLfRecord_; }
    const TmpLfRecords& getTmpLfRecord() const { return tmpLfRecord_; }
    const OptChars& getHomeSpid() const { return homeSpid_; }
    void setHomeSpid(const OptChars& spid) { homeSpid_ = spid; }
    const std::optional<std::string>& getHomeVuxR3Url() const { return homeVuxUrl_; }
    void setHomeVuxR3Url(std::optional<std::string> url) { homeVuxUrl_ = std::move(url); }
    const std::optional<std::string>& getHomeVuxGuiUrl() const { return homeVuxGuiUrl_; }
    void setHomeVuxGuiUrl(std::optional<std::string> url) { homeVuxGuiUrl_ = std::move(url); }
    const OptChars& getReplicaVuxSpid() const { return replicaVuxSpid_; }
    void setReplicaVuxSpid(const OptChars& spid) { replicaVuxSpid_ = spid; }
    ReplicaType getReplicaType() const { return replicaType_; }
    void setReplicaType(ReplicaType type) { replicaType_ = type; }

    void map(MappedObject& target) const override;
    // The buffers stay as they are (empty after a load).
    void unmap(const MappedObject& source) override;

private:
    std::int32_t userId_ = 0;
    LfRecords lfRecord_;
    OptBytes vornSharedSecret_;
    std::int64_t vornSharedSecretId_ = UNSET_ID;
    TmpLfRecords tmpLfRecord_;
    OptChars homeSpid_;
    std::optional<std::string> homeVuxUrl_;
    std::optional<std::string> homeVuxGuiUrl_;
    OptChars replicaVuxSpid_;
    ReplicaType replicaType_ = ReplicaType::REPLICA_TYPE_UNKNOWN;
    Archive vornSharedSecretArchive_;
};

}  // namespace vorn
