#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/BrowserControlSet.h"
#include "core/VornCoreChars.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "core/records/VornCoreVuxIdRecord.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

// The operations through which the core finds, adds, changes and revokes
// identity records, over the live lists of one store environment. Records
// are addressed by (spid, index); their status decides which one a lookup
// returns. Every operation holds the store's lock, so memories of several
// runs over one store, and the store's own readers, never overlap.
class VornCoreMemory {
public:
    using RecordPtr = std::shared_ptr<VornCoreIdRecord>;

    explicit VornCoreMemory(VornCoreStoreEnv& storeEnv) : storeEnv_(storeEnv) {}

    bool addRecord(RecordPtr record);
    bool isFreeSpace() const { return true; }
    std::int32_t findRecordIndex(const OptChars& spid, std::int32_t index);
    RecordPtr findRecord(const OptChars& spid, std::int32_t index);
    std::int32_t changeRecord(const VornCoreIdRecord& oldRecord, RecordPtr newRecord);
    std::int32_t reinitRecord(const VornCoreIdRecord& oldRecord, RecordPtr newRecord);
    std::int32_t refreshIdRecord(RecordPtr record);
    // Wipes the private key of the stored record; 1 when one was cleaned, else -1.
    std::int32_t cleanPrivateKeyInIdRecord(const RecordPtr& record);
    std::int32_t revokeRecord(const OptChars& spid, std::int32_t index);
    void incrementValidityCount(const VornCoreIdRecord& record);
    std::int32_t getSystemIndex(const OptChars& spid, std::int32_t fromIndex);
    std::optional<std::vector<VornCoreVuxIdRecord>> findSpids(std::int32_t index);
    RecordPtr findExtObjectRecord(const OptChars& objectName, EOPTypeName objectType, VornObjectMethod method,
                                  const OptChars& spid, std::int32_t index);
    bool isEmpty(std::int32_t index);

    bool isSpidUniqueAllVorns(const OptChars& spid);
    bool isSpidUnique(const OptChars& spid, std::int32_t index);
    bool isSpidDuplicit(const OptChars& spid, std::int32_t index);
    bool isUidVornUnique(const Bytes& uidp);

    void initLFMemory();
    bool lfMemoryExists() const;
    std::int32_t findLFUser(std::int32_t userId) const;

    bool addEvent(std::shared_ptr<VornCoreEventRecord> event);
    std::shared_ptr<VornCoreEventRecord> findEvent(const OptChars& id, std::int32_t index, VornCoreEventType type);
    void clearEvents(std::int32_t index);

    void updateBrowserControl(const OptChars& spid, const std::optional<std::string>& value,
                              const std::optional<std::string>& id, const std::optional<std::string>& url,
                              std::int32_t index);
    std::vector<std::shared_ptr<BrowserControlSet>> getBrowserControls(const OptChars& spid, std::int32_t index);

private:
    std::int32_t replaceAt(const VornCoreIdRecord& oldRecord, const RecordPtr& newRecord, bool keepOldData);

    VornCoreStoreEnv& storeEnv_;
};

}  // namespace vorn
