#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreExtObjectRecord;
class VornCoreIdRecord;
class VornCoreLocalLink;
class VornCoreRunEngine;
class VornLocalFactorBaseRecord;
class VornLocalFactorMain;
class VornLocalFactorProviderRecord;

// The update worker of a manager: applies received local-factor
// synchronisation records pass by pass (by server time stamp), keeps the
// shared secret in step and reports the outcome to the server in
// "LF##Status".
//
// Received values are checked before anything of a record is stored:
// numbers parse as the peers write them, board ids are UUID-shaped, a board
// is complete and decodable, encrypted values open under a known secret. A
// refused record puts "LF##Status" ERR into the run's output and raises the
// unsupported-feature error (or the parse error), with nothing of it stored.
class VornLocalFactorUpdate {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;
    static constexpr std::int64_t NO_TIME = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t LAST_TIME = std::numeric_limits<std::int64_t>::max();

    explicit VornLocalFactorUpdate(VornLocalFactorMain& main);
    virtual ~VornLocalFactorUpdate();
    VornLocalFactorUpdate(const VornLocalFactorUpdate&) = delete;
    VornLocalFactorUpdate& operator=(const VornLocalFactorUpdate&) = delete;

    // --- the driver
    virtual void updateLf(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                          const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                          const ActionRecords& actionInputRecords, VornCoreLocalLink* link);
    void updateLf(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                  const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord, const ActionRecords& records) {
        updateLf(record, engine, objectRecord, records, nullptr);
    }
    bool isUpdateLf(VornCoreRunEngine& engine) const;
    // The peers' versions: warnings at most once per run each.
    void verifyVornVersion(const ActionRecords& records);
    static std::optional<std::string> getVornVersion(const VornCoreActionRecord* record);
    // The smallest server time stamp after `time`; LAST_TIME when there is none.
    static std::int64_t getNextTimeStamp(const ActionRecords& records, std::int64_t time);
    void setSyncEvent(const VornCoreActionRecord& record, VornCoreRunEngine& engine,
                      const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord);
    void setAllLastVornSyncTimeStamp(std::int32_t lfIndex, std::int64_t time);
    // Event mode (event ids) or time-stamp mode, by the run's versions.
    bool isEventMode() const;

    // Whether received data came from a newer client version than this one.
    virtual bool isNewerVorn() { return newerVorn_; }
    std::int32_t getSourceVornVersion() const { return sourceVornVersion_; }
    void setLfRecoveryTimeStamp(std::int64_t time) { lfRecoveryTimeStamp_ = time; }
    // The server whose replica factor was re-initialised in this run (a copy is kept).
    virtual void setReinitSpid(const OptChars& spid) { reinitSpid_ = spid; }
    const OptChars& getReinitSpid() const { return reinitSpid_; }

    // --- checks while applying
    bool isFirstPfSync(const VornCoreActionRecord& record, VornCoreRunEngine& engine,
                       const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord);
    bool isMergeLfPossible(const ActionRecords& records, VornCoreRunEngine& engine, const OptChars& spid);
    void checkLfReplicaUpdate(const VornCoreIdRecord& record, VornCoreRunEngine& engine);
    VornReturnCode checkReplicaMergeLf(VornCoreIdRecord& record, VornCoreRunEngine& engine, const OptBytes& value);
    bool isLfReferenceChange(VornCoreRunEngine& engine) const;
    void updateMgmtObject(const VornCoreActionRecord& action, const VornCoreIdRecord& record,
                          VornCoreRunEngine& engine, const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord);
    virtual void updateOneLfSpRecord(const VornCoreActionRecord& action, VornCoreIdRecord& record,
                                     VornCoreRunEngine& engine,
                                     const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord, VornCoreLocalLink* link);

    // --- the shared secret on the receiving side
    // A value of a record: decrypted under the secret of that id (current or
    // archived) with the cipher of the peer's version; none under an enforced
    // delete without the secret, else "unsupported feature".
    virtual OptBytes doVornDecryption(const OptBytes& data, const OptChars& spid, std::int64_t timeStamp,
                                      std::int64_t secretId);
    // The peer's shared secret sent over the link; refused (cryptographic
    // error) unless it opens under a key derived from the link secret.
    virtual OptBytes doVornPrimaryDecryption(const OptBytes& data, VornCoreLocalLink* link);
    OptBytes getVornKeyFromArchive(std::int64_t secretId);
    // OK, or URM when a different secret arrives while factors exist (the old one stays).
    virtual VornReturnCode updateVornSharedSecret(VornCoreRunEngine& engine, const ActionRecords& records,
                                                  VornCoreLocalLink* link);

    // The working fields (for the driver's outcome and tests).
    std::int32_t getDropLfIndex() const { return dropLfIndex_; }
    std::int32_t getNewLfIndex() const { return newLfIndex_; }
    std::int64_t getLastVornTimeStamp() const { return lastVornTimeStamp_; }

private:
    void dispatch(const VornCoreActionRecord& action, VornCoreIdRecord& record, VornCoreRunEngine& engine,
                  const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord, VornCoreLocalLink* link);
    void check(const VornCoreActionRecord& action, VornCoreRunEngine& engine);
    void apply(const VornCoreActionRecord& action, VornCoreIdRecord& record, VornCoreRunEngine& engine,
               const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord, VornCoreLocalLink* link);
    void markApplied(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                     const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord);
    OptBytes decrypt(const VornCoreActionRecord& action, const OptBytes& data, const OptChars& spid);
    OptBytes reference(const VornCoreActionRecord& action, const OptChars& spid);
    static std::int32_t referenceId(const VornCoreActionRecord& action);
    static std::int64_t secretId(const VornCoreActionRecord& action);
    std::shared_ptr<VornLocalFactorProviderRecord> newProvider(const VornCoreActionRecord& action,
                                                               const OptChars& spid, bool defaultItem);
    void processPictureKeys(const VornCoreActionRecord& action, const OptChars& spid);
    std::int32_t appendFactor(std::shared_ptr<VornLocalFactorBaseRecord> factor);
    void newOrRevokedLf(const VornCoreActionRecord& action, VornCoreIdRecord& record, VornCoreRunEngine& engine,
                        const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord, VornCoreLocalLink* link);
    void changedLf(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                   const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord);
    void mergedLf(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                  const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord);
    void deletedLf(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                   const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord);
    void replicaLf(const VornCoreActionRecord& action, VornCoreRunEngine& engine,
                   const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord, VornCoreLocalLink* link);
    void cleanLocalFactorData();
    void removeByIds(const std::vector<std::int32_t>& positions);
    void directInitCleanup(VornCoreRunEngine& engine, bool homeMap);
    void addStatus(VornCoreRunEngine& engine, VornReturnCode status);

    VornLocalFactorMain& main_;
    std::shared_ptr<VornLocalFactorBaseRecord> mergeLfRecord_;
    bool replicaMergeLf_ = false;
    std::int32_t dropLfIndex_ = std::numeric_limits<std::int32_t>::min();
    std::int32_t newLfIndex_ = std::numeric_limits<std::int32_t>::min();
    std::int64_t lastVornTimeStamp_ = NO_TIME;
    bool dropLfAfterUpdate_ = false;
    bool mergeLfPossible_ = false;
    bool newerVorn_ = false;
    bool obsoleteOtherVornShown_ = false;
    bool obsoleteThisVornShown_ = false;
    std::int32_t sourceVornVersion_ = 0;
    std::int64_t lfRecoveryTimeStamp_ = NO_TIME;
    OptChars reinitSpid_;
};

}  // namespace vorn
