/*
 * Implements lookup and change of identity records, local-factor records, events and
 * browser-control entries over the lists of one store environment. Methods that address an
 * identity record by spid and index go through findRecordIndex, so its order of preference decides
 * which of several records with the same key is returned, replaced, revoked or counted. Scans read
 * the list through peekMemory, while a record that is returned or altered in place is first passed
 * through handOut or markHandedOut. The store's lock is recursive because public methods call each
 * other while holding it.
 */
#include "core/ports/VornCoreMemory.h"

#include <algorithm>
#include <limits>

#include "core/VornCoreMath.h"

namespace vorn {

namespace {

using Status = IdRecordStatusType;
using Lock = std::lock_guard<std::recursive_mutex>;

// Revoked records, removed ones and those with an empty cyid do not count as active; any other
// status does, including unknown.
bool isActive(Status s) {
    return s != Status::ID_RECORD_STATUS_EMPTY_CYID && s != Status::ID_RECORD_STATUS_REVOKED &&
           s != Status::ID_RECORD_STATUS_REMOVED && s != Status::ID_RECORD_STATUS_TMP_REMOVED;
}

bool isRemoved(Status s) { return s == Status::ID_RECORD_STATUS_REMOVED || s == Status::ID_RECORD_STATUS_TMP_REMOVED; }

// The index is compared first and exactly; the spid comparison is left to VornCoreMath, as both
// sides are optional.
bool sameKey(const VornCoreIdRecord& r, const OptChars& spid, std::int32_t index) {
    return r.getIndex() == index && VornCoreMath::isSpidEqual(r.getSpid(), spid);
}

}  // namespace

// Adds without looking for a record of the same key, so duplicates can coexist; isSpidUnique and
// isSpidDuplicit answer that question beforehand.
bool VornCoreMemory::addRecord(RecordPtr record) {
    Lock lock(storeEnv_.getStoreLock());
    storeEnv_.addToMemory(std::move(record));
    return true;
}

// Two passes rank records sharing a key. The first takes the earliest active one; only if there is
// none does the second take the latest that is not removed, which is then a revoked or empty-cyid
// one. With revoked at 0, active at 1 and revoked at 2 the result is 1; without the active record
// it would be 2. Positions hold only while the lock is held and the list is unchanged.
std::int32_t VornCoreMemory::findRecordIndex(const OptChars& spid, std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    const auto& list = storeEnv_.peekMemory();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && sameKey(*list[i], spid, index) && isActive(list[i]->getIdStatus())) {
            return static_cast<std::int32_t>(i);
        }
    }
    // The unsigned counter is tested before it is decremented, so the loop ends after position 0
    // and does nothing on an empty list.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i] && sameKey(*list[i], spid, index) && !isRemoved(list[i]->getIdStatus())) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// The lock is held across the search and the handOut, since a change of the list in between would
// make the position point at another record.
VornCoreMemory::RecordPtr VornCoreMemory::findRecord(const OptChars& spid, std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    const std::int32_t pos = findRecordIndex(spid, index);
    return pos < 0 ? nullptr : storeEnv_.handOut(static_cast<std::size_t>(pos));
}

// Shared by changeRecord and reinitRecord, which differ only in keepOldData; the caller must
// already hold the lock. Returns -1 when no record answers to the old key, 0 when the new record
// has a different spid and nothing was changed, and 1 after the replacement.
std::int32_t VornCoreMemory::replaceAt(const VornCoreIdRecord& oldRecord, const RecordPtr& newRecord,
                                       bool keepOldData) {
    const std::int32_t pos = findRecordIndex(oldRecord.getSpid(), oldRecord.getIndex());
    if (pos < 0) {
        return -1;
    }
    // This reference points into the live list, so it is used only before the slot is replaced.
    const auto& slot = storeEnv_.peekMemory()[static_cast<std::size_t>(pos)];
    if (!VornCoreMath::isSpidEqual(slot->getSpid(), newRecord->getSpid())) {
        return 0;
    }
    // Taken before the slot lets go of the stored record, which may be its last owner.
    newRecord->keepAcrossChange(oldRecord, keepOldData);
    storeEnv_.replaceInMemory(static_cast<std::size_t>(pos), newRecord);
    return 1;
}

std::int32_t VornCoreMemory::changeRecord(const VornCoreIdRecord& oldRecord, RecordPtr newRecord) {
    Lock lock(storeEnv_.getStoreLock());
    return replaceAt(oldRecord, newRecord, true);
}

std::int32_t VornCoreMemory::reinitRecord(const VornCoreIdRecord& oldRecord, RecordPtr newRecord) {
    Lock lock(storeEnv_.getStoreLock());
    return replaceAt(oldRecord, newRecord, false);
}

// Unlike replaceAt, this also compares the public key and ignores the status, so it can reach a
// record that findRecordIndex would pass over. The search runs from the end, so the latest match
// is replaced; -1 means there was none and the record was not added.
std::int32_t VornCoreMemory::refreshIdRecord(RecordPtr record) {
    Lock lock(storeEnv_.getStoreLock());
    const auto& list = storeEnv_.peekMemory();
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i] && sameKey(*list[i], record->getSpid(), record->getIndex()) &&
            list[i]->getUidEnPublicKey() == record->getUidEnPublicKey()) {
            storeEnv_.replaceInMemory(i, std::move(record));
            return 1;
        }
    }
    return -1;
}

std::int32_t VornCoreMemory::cleanPrivateKeyInIdRecord(const RecordPtr& record) {
    Lock lock(storeEnv_.getStoreLock());
    if (!record) {
        return -1;
    }
    // The caller's record is the stored one after refreshIdRecord; clear it
    // and any stored twin with the same key and public key.
    storeEnv_.markHandedOut(record.get());
    record->clearPrivateKey();
    // Two stored records may hold the same key material, so the scan goes on after a match; the
    // caller's own record is skipped because it is already cleared.
    for (const auto& stored : storeEnv_.peekMemory()) {
        if (stored && stored != record && sameKey(*stored, record->getSpid(), record->getIndex()) &&
            stored->getUidEnPublicKey() == record->getUidEnPublicKey()) {
            storeEnv_.markHandedOut(stored.get());
            stored->clearPrivateKey();
        }
    }
    return 1;
}

// The record stays in the list with its status changed. A later lookup therefore prefers another
// active record of the key and falls back to a revoked one if there is none.
std::int32_t VornCoreMemory::revokeRecord(const OptChars& spid, std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    if (storeEnv_.peekMemory().empty()) {
        return -1;
    }
    const std::int32_t pos = findRecordIndex(spid, index);
    if (pos < 0) {
        return -1;
    }
    storeEnv_.handOut(static_cast<std::size_t>(pos))->setIdStatus(Status::ID_RECORD_STATUS_REVOKED);
    return 1;
}

void VornCoreMemory::incrementValidityCount(const VornCoreIdRecord& record) {
    Lock lock(storeEnv_.getStoreLock());
    const std::int32_t pos = findRecordIndex(record.getSpid(), record.getIndex());
    if (pos < 0) {
        return;
    }
    const auto stored = storeEnv_.handOut(static_cast<std::size_t>(pos));
    // An unlimited profile is left alone, because counting would move it off the marker value that
    // means unlimited. The flag below is cleared even when there is no profile or no count.
    const auto& profile = stored->getSecurityProfile();
    if (profile && profile->getValidityCount() != VornCoreSecurityProfile::UNLIMITED_COUNT) {
        profile->incrementValidityCount();
    }
    stored->setEnforcedHomeVuxInitFlag(false);
}

// Finds the smallest index at or above fromIndex under which this spid has a record, whatever its
// status. With records at 7, 2 and 5 and fromIndex 3, best goes from 7 to 5 and 5 is returned;
// with fromIndex 8 the result is -1. Passing the last result plus one walks through the indexes in
// order.
std::int32_t VornCoreMemory::getSystemIndex(const OptChars& spid, std::int32_t fromIndex) {
    Lock lock(storeEnv_.getStoreLock());
    constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();
    std::int32_t best = kNone;
    for (const auto& r : storeEnv_.peekMemory()) {
        if (r && VornCoreMath::isSpidEqual(r->getSpid(), spid) && r->getIndex() >= fromIndex && r->getIndex() < best) {
            best = r->getIndex();
        }
    }
    return best == kNone ? -1 : best;
}

// No value means the store holds no records at all; an empty vector means that none at this index
// has status ON.
std::optional<std::vector<VornCoreVuxIdRecord>> VornCoreMemory::findSpids(std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    const auto& list = storeEnv_.peekMemory();
    if (list.empty()) {
        return std::nullopt;
    }
    std::vector<VornCoreVuxIdRecord> out;
    for (const auto& r : list) {
        if (r && r->getIndex() == index && r->getIdStatus() == Status::ID_RECORD_STATUS_ON) {
            out.push_back(r->vuxReference());
        }
    }
    return out;
}

// Picks the one record that can run the method on the object, either the user's own or one whose
// profile grants spid the right. The answer must be unambiguous: a second match among the others,
// or a match on both sides, gives null, as does no match.
VornCoreMemory::RecordPtr VornCoreMemory::findExtObjectRecord(const OptChars& objectName, EOPTypeName objectType,
                                                              VornObjectMethod method, const OptChars& spid,
                                                              std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    const auto& list = storeEnv_.peekMemory();
    if (list.empty()) {
        return nullptr;
    }
    const RecordPtr own = findRecord(spid, index);
    // The own record is left out of the scan, as it is judged separately below; -1 equals no
    // position, so nothing is skipped when it is missing.
    const std::int32_t ownPos = findRecordIndex(spid, index);
    std::int32_t found = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& r = list[i];
        if (static_cast<std::int32_t>(i) == ownPos || !r || r->getIndex() != index) {
            continue;
        }
        // The last index is inclusive, so a record reporting -1 contributes no objects.
        for (std::int32_t j = 0; j <= r->getLastExtObjectIndex(); ++j) {
            const auto prof = r->getExtObjectProfile(j);
            if (!prof || !prof->isObjectExecuteRight(spid, method)) {
                continue;
            }
            const EOPTypeName type = prof->getExtObjectType().value_or(EOPTypeName::EOP_TYPE_UNKNOWN);
            const auto rec = r->getExtObjectRecord(j);
            const OptChars name = rec ? rec->getObjectName() : OptChars();
            bool match = false;
            // With a name but no known type, the object's own type decides whether the method is
            // supported. With a name and a type both must agree, and without a name the type alone
            // selects.
            if (objectName && objectType == EOPTypeName::EOP_TYPE_UNKNOWN) {
                match = VornCoreMath::isSpidEqual(objectName, name) &&
                        VornCoreMath::isXObjectMethodSupported(type, method);
            } else if (objectName) {
                match = type == objectType && VornCoreMath::isSpidEqual(objectName, name) &&
                        VornCoreMath::isXObjectMethodSupported(objectType, method);
            } else {
                match = type == objectType && VornCoreMath::isXObjectMethodSupported(objectType, method);
            }
            if (match) {
                // This also triggers for two matching objects within one record, not just for
                // matches in two records.
                if (found != -1) {
                    return nullptr;
                }
                found = static_cast<std::int32_t>(i);
            }
        }
    }
    // The own record's objects are searched with the same name, type and method; -1 stands for no
    // match here as well.
    const std::int32_t r = VornCoreMath::findExtObject(objectName, objectType, method, own.get());
    if (found == -1 && r != -1) {
        return own;
    }
    if (found != -1 && r == -1) {
        return storeEnv_.handOut(static_cast<std::size_t>(found));
    }
    return nullptr;
}

// Records of any status count, so an index whose records are all revoked or removed is not empty.
bool VornCoreMemory::isEmpty(std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    const auto& list = storeEnv_.peekMemory();
    return std::none_of(list.begin(), list.end(), [&](const RecordPtr& r) { return r && r->getIndex() == index; });
}

// Ignores both index and status: even a removed record under another index makes the spid not
// unique.
bool VornCoreMemory::isSpidUniqueAllVorns(const OptChars& spid) {
    Lock lock(storeEnv_.getStoreLock());
    const auto& list = storeEnv_.peekMemory();
    return std::none_of(list.begin(), list.end(),
                        [&](const RecordPtr& r) { return r && VornCoreMath::isSpidEqual(r->getSpid(), spid); });
}

// Removed and empty-cyid records leave the key free, while a revoked one still occupies it.
bool VornCoreMemory::isSpidUnique(const OptChars& spid, std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    const auto& list = storeEnv_.peekMemory();
    return std::none_of(list.begin(), list.end(), [&](const RecordPtr& r) {
        const Status s = r ? r->getIdStatus() : Status(Status::ID_RECORD_STATUS_UNKNOWN);
        return r && sameKey(*r, spid, index) && s != Status::ID_RECORD_STATUS_EMPTY_CYID && !isRemoved(s);
    });
}

// Counts every status, so this is not the opposite of isSpidUnique: with just a removed record of
// the key, both return true.
bool VornCoreMemory::isSpidDuplicit(const OptChars& spid, std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    const auto& list = storeEnv_.peekMemory();
    return std::any_of(list.begin(), list.end(), [&](const RecordPtr& r) { return r && sameKey(*r, spid, index); });
}

bool VornCoreMemory::isUidVornUnique(const Bytes& uidp) {
    Lock lock(storeEnv_.getStoreLock());
    bool unique = true;
    for (const auto& r : storeEnv_.peekMemory()) {
        if (!r || !r->getSecurityProfile()) {
            continue;
        }
        // Only the first half of the identificator length is compared, and uidp must have exactly
        // that size. For a length of 32, n is 16: a 16-byte uidp is matched against the first 16
        // bytes of each uid, while one of another size never collides with that record.
        const auto n = static_cast<std::size_t>(r->getSecurityProfile()->getIdentificatorLength() / 2);
        const auto& uid = r->getUid();
        if (uidp.size() == n && uid && uid->size() >= n && std::equal(uidp.begin(), uidp.end(), uid->begin())) {
            unique = false;
        }
    }
    return unique;
}

void VornCoreMemory::initLFMemory() {
    Lock lock(storeEnv_.getStoreLock());
    // Only an empty list gets its first record; records already there are kept.
    if (!storeEnv_.getLf().empty()) {
        return;
    }
    VornCoreStoreEnv::LfRecords list;
    auto record = std::make_shared<VornLocalFactorMemRecord>();
    record->setUserId(0);
    list.push_back(std::move(record));
    storeEnv_.setLf(std::move(list));
}

bool VornCoreMemory::lfMemoryExists() const {
    Lock lock(storeEnv_.getStoreLock());
    return !storeEnv_.getLf().empty();
}

// Returns a position in the local-factor list, not a user id; the first entry wins if several
// share the id.
std::int32_t VornCoreMemory::findLFUser(std::int32_t userId) const {
    Lock lock(storeEnv_.getStoreLock());
    const auto& list = storeEnv_.getLf();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->getUserId() == userId) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

bool VornCoreMemory::addEvent(std::shared_ptr<VornCoreEventRecord> event) {
    Lock lock(storeEnv_.getStoreLock());
    storeEnv_.getEvent().push_back(std::move(event));
    return true;
}

// Events are appended in order of arrival, so the oldest of several equal ones is returned.
std::shared_ptr<VornCoreEventRecord> VornCoreMemory::findEvent(const OptChars& id, std::int32_t index,
                                                               VornCoreEventType type) {
    Lock lock(storeEnv_.getStoreLock());
    for (const auto& e : storeEnv_.getEvent()) {
        if (e && e->getId() == id && e->getIndex() == index && e->getType() == type) {
            return e;
        }
    }
    return nullptr;
}

void VornCoreMemory::clearEvents(std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    auto& list = storeEnv_.getEvent();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e && e->getIndex() == index; }),
               list.end());
}

// Updates the first entry with the same spid, id and index in place, so pointers given out by
// getBrowserControls show the new value and url. Otherwise a new entry is appended, which happens
// on every call without an id.
void VornCoreMemory::updateBrowserControl(const OptChars& spid, const std::optional<std::string>& value,
                                          const std::optional<std::string>& id, const std::optional<std::string>& url,
                                          std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    auto& list = storeEnv_.getBrowserControl();
    for (const auto& bc : list) {
        // An absent id matches no entry.
        if (bc && id && VornCoreMath::isSpidEqual(bc->getBcSpid(), spid) && bc->getBcId() == id &&
            bc->getIndex() == index) {
            bc->setBcValue(value);
            bc->setBcUrl(url);
            return;
        }
    }
    auto bc = std::make_shared<BrowserControlSet>();
    bc->setBcValue(value);
    bc->setBcId(id);
    bc->setBcUrl(url);
    bc->setBcSpid(spid);
    bc->setIndex(index);
    list.push_back(std::move(bc));
}

// The result is a separate vector, but its elements are the live entries shared with the store,
// not copies.
std::vector<std::shared_ptr<BrowserControlSet>> VornCoreMemory::getBrowserControls(const OptChars& spid,
                                                                                   std::int32_t index) {
    Lock lock(storeEnv_.getStoreLock());
    std::vector<std::shared_ptr<BrowserControlSet>> out;
    for (const auto& bc : storeEnv_.getBrowserControl()) {
        if (bc && bc->getBcSpid() == spid && bc->getIndex() == index) {
            out.push_back(bc);
        }
    }
    return out;
}

}  // namespace vorn
