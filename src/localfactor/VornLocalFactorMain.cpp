/*
 * Manages one user's local factors during a run: it finds factor and server records in the shared
 * store, tracks failed attempts and locks, keeps the user's home server and shared secret, and
 * carries out the removal of a server. Three lists run in parallel by position: the stored
 * factors, the temporary buffers for entered secrets, and the run's own working time locks.
 * Entering a factor marks an implicit failure in a working lock, and finalLfUpdate later carries
 * the outcome into the locks stored per server, once per object. Much of the other work is
 * forwarded to five worker objects built around this one. The store's lock is recursive, so a
 * method that holds it can call others that take it again.
 */
#include "localfactor/VornLocalFactorMain.h"

#include "core/VornCoreActionRecord.h"
#include "core/VornCoreAuthVector.h"
#include "core/VornCoreConstants.h"
#include "core/VornCoreEnginePort.h"
#include "core/VornCoreEnv.h"
#include "core/VornCoreEventRecord.h"
#include "core/VornCoreExObjectPort.h"
#include "core/VornCoreExtObjectProfile.h"
#include "core/VornCoreIOEnv.h"
#include "core/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/VornCoreRunEngine.h"
#include "core/VornCoreRunPort.h"
#include "core/VornCoreSecurityProfile.h"
#include "core/VornCoreStoreEnv.h"
#include "core/VornCoreSystemIO.h"
#include "core/VornLocalFactorBaseRecord.h"
#include "core/VornLocalFactorExchange.h"
#include "core/VornLocalFactorProviderRecord.h"
#include "core/VornLocalFactorSecretArchiveRecord.h"
#include "core/VornLocalFactorTemporaryBaseRecord.h"
#include "core/VornLocalFactorTimeLock.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/Log.h"
#include "localfactor/LocalFactorHelpers.h"
#include "localfactor/VornLocalFactorControl.h"
#include "localfactor/VornLocalFactorReplica.h"
#include "localfactor/VornLocalFactorSynchronization.h"
#include "localfactor/VornLocalFactorUpdate.h"
#include "localfactor/VornLocalFactorUtils.h"
#include "localfactor/VornLocalFactorWorkers.h"
#include "vocabulary/AsciiCase.h"
#include "vocabulary/CoreErrors.h"
#include "vocabulary/Exception.h"
#include "vocabulary/HomeVuxMode.h"
#include "vocabulary/UnsupportedOperationException.h"

namespace vorn {

namespace {

using Tech = LocalFactorTechnology;
using Provider = VornLocalFactorProviderRecord;

constexpr std::string_view TAG = "VornLocalFactorMain";

using Helpers = LocalFactorHelpers;

// Four technologies count as comfort factors. The picture keyboard, the replica and the unknown
// technology do not, so a buffer whose technology is still unknown has to be recognised by its
// kind instead, as getTmpComfortFactorIndex does.
bool isComfort(LocalFactorTechnology t) {
    return t == Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE || t == Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID ||
           t == Tech::LOCAL_FACTOR_TECHNOLOGY_NFC_TAG || t == Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID;
}

// Guards list accesses that use a signed position. A negative position fails, and so does one
// equal to the size: with two entries, 0 and 1 pass while -1 and 2 do not.
bool within(std::int32_t i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; }

std::int64_t now() { return VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis(); }

// Gives a server record its time lock, creating an empty one on first use so that callers can
// count on a reference. It writes to the stored record, so callers hold the store lock. The
// reference is valid as long as the record keeps that lock object.
VornLocalFactorTimeLock& lockOf(Provider& provider) {
    if (!provider.getTimeLock()) {
        provider.setTimeLock(std::make_shared<VornLocalFactorTimeLock>());
    }
    return *provider.getTimeLock();
}

OptChars chars(const std::optional<std::string>& text) { return VornCoreChars::fromUtf8(text); }

// The position of the first entry that matches, or NOT_FOUND.
template <class List, class Match>
std::int32_t firstOf(const List& list, Match match) {
    // Entries are dereferenced without a null check, so the list must hold no empty pointers. The
    // callers pass a copy of the stored list, which means the result is a position in that
    // snapshot: after another thread has removed a factor it may point elsewhere, and
    // getLfRecordAt checks the range again for that reason.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (match(*list[i])) {
            return static_cast<std::int32_t>(i);
        }
    }
    return VornLocalFactorMain::NOT_FOUND;
}

// Every run's manager.
class ManagerFactory : public VornCoreLocalFactorPort::Factory {
public:
    // Shares ownership of the workers factory, because managers can be created long after
    // install() has returned.
    explicit ManagerFactory(std::shared_ptr<const VornLocalFactorWorkers> workers) : workers_(std::move(workers)) {}
    std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t position, std::int32_t index,
                                                    const VornCoreEnv& env) const override {
        // The workers factory goes in by reference. The constructor uses it just to build its
        // worker objects, so the reference has to hold only for the length of this call.
        return std::make_unique<VornLocalFactorMain>(core, position, index, env, *workers_);
    }

private:
    std::shared_ptr<const VornLocalFactorWorkers> workers_;
};

const VornLocalFactorWorkers& defaultWorkers() {
    // A function-local static is built on first use, and the language makes that initialisation
    // thread-safe. Managers created without an explicit workers factory share this one instance.
    static const VornLocalFactorWorkers workers;
    return workers;
}

}  // namespace

// ---------------------------------------------------------------- construction

VornLocalFactorMain::VornLocalFactorMain(VornCoreRunPort& vornCore, std::int32_t lfUserIndex, std::int32_t index,
                                         const VornCoreEnv& vornCoreEnv)
    : VornLocalFactorMain(vornCore, lfUserIndex, index, vornCoreEnv, defaultWorkers()) {}

// Makes the run ready in a fixed order: the user's memory must exist and its buffers must match
// the factors before the workers are created, since each worker receives this object. The working
// time locks come last, because their number depends on the position of the comfort factor.
VornLocalFactorMain::VornLocalFactorMain(VornCoreRunPort& vornCore, std::int32_t lfUserIndex, std::int32_t index,
                                         const VornCoreEnv& vornCoreEnv, const VornLocalFactorWorkers& workers)
    : vornCore_(vornCore),
      lfUserIndex_(lfUserIndex),
      index_(index),
      store_(vornCoreEnv.getStore()),
      memory_(store_),
      io_(vornCoreEnv.getIO()) {
    {
        // Checking for the memory, creating it and aligning the buffers happen under one lock, so
        // no other thread sees a half-prepared user record or creates the memory a second time in
        // between.
        Lock guard = lock();
        if (!memory_.lfMemoryExists()) {
            // With no memory in the store there is no user record the requested index could refer
            // to, so the run falls back to the first user before the memory is set up.
            lfUserIndex_ = 0;
            memory_.initLFMemory();
        }
        // Runs for existing memory as well as for new memory, since a loaded store can hold
        // factors whose temporary buffers are absent or do not match.
        alignTemporaryRecords();
    }
    synchro_ = workers.newSynchronization(*this);
    update_ = workers.newUpdate(*this);
    control_ = workers.newControl(*this);
    utils_ = workers.newUtils(*this);
    replica_ = workers.newReplica(*this);
    implicitFailureCounted_ = false;
    const std::int32_t c = getComfortFactorIndex();
    // The loop below includes n itself, so it creates n + 1 locks. Without a comfort factor that
    // makes 4. With the comfort factor at position 1, n is 4 and there are 5 locks. The list is
    // therefore usually longer than the factor list, and code that walks it must check a position
    // against the factors too.
    const std::int32_t n = c < 0 ? 3 : c + 3;
    for (std::int32_t i = 0; i <= n; ++i) {
        timeLock_.push_back(std::make_shared<VornLocalFactorTimeLock>());
    }
}

// Defaulted here, where the headers of the worker classes are included and their types are
// complete, so that the worker members can be destroyed.
VornLocalFactorMain::~VornLocalFactorMain() = default;

// Registers the factory through which the core obtains its local factor manager. A null argument
// selects a default workers factory, so ManagerFactory never holds a null pointer and create() can
// dereference it unchecked.
void VornLocalFactorMain::install(std::shared_ptr<const VornLocalFactorWorkers> workers) {
    if (!workers) {
        workers = std::make_shared<const VornLocalFactorWorkers>();
    }
    VornCoreLocalFactorPort::ref.set(std::make_shared<const ManagerFactory>(std::move(workers)));
}

// Restores the rule that the temporary buffers match the stored factors one to one by position.
// Other methods take an index found in one list and use it in the other, so a mismatch would pair
// an entered secret with the wrong factor. The caller holds the store lock.
void VornLocalFactorMain::alignTemporaryRecords() {
    const auto record = memoryRecord();
    if (!record) {
        return;
    }
    const auto& factors = record->getLFRecord();
    auto& buffers = record->getTmpLfRecord();
    // Starts the buffers afresh: one empty buffer for each factor, in the same order and with the
    // same technology. Secrets still held in old buffers are reset first, because clearing the
    // list only drops this list's pointers, and another holder could keep a buffer alive.
    auto rebuild = [&] {
        for (const auto& buffer : buffers) {
            if (buffer) {
                buffer->resetLocalFactorSecret();
            }
        }
        buffers.clear();
        for (const auto& factor : factors) {
            auto buffer = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
            buffer->setLocalFactorTechnologyIndex(factor->getLocalFactorTechnologyIndex());
            buffers.push_back(std::move(buffer));
        }
    };
    // With different sizes there is no telling which buffer belongs to which factor, so nothing is
    // kept. For 2 factors and 3 buffers, all 3 are reset and 2 new ones are made.
    if (buffers.empty() || buffers.size() != factors.size()) {
        rebuild();
        return;
    }
    // With equal sizes the existing buffers stay, along with any secret in them. Just the gaps are
    // filled: an empty pointer gets a new buffer, and an unknown technology is copied from the
    // factor at the same position.
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (!buffers[i]) {
            buffers[i] = std::make_shared<VornLocalFactorTemporaryBaseRecord>();
        }
        // A buffer created in the step above is assumed to start with the unknown technology, so
        // this condition also labels the new ones. A technology that is already known is left as
        // it is.
        if (buffers[i]->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN) {
            buffers[i]->setLocalFactorTechnologyIndex(factors[i]->getLocalFactorTechnologyIndex());
        }
    }
}

VornCoreRunEngine& VornLocalFactorMain::getEngine() { return vornCore_.getEngine(); }

std::unique_ptr<VornCoreRunPort> VornLocalFactorMain::newVornCore() { return vornCore_.newVornCore(); }

std::pair<std::int32_t, std::int32_t> VornLocalFactorMain::getVersions() const {
    return {vornCore_.getOutVersion(), vornCore_.getSecondaryOutVersion()};
}

// ---------------------------------------------------------------- the user's records

VornLocalFactorMain::Lock VornLocalFactorMain::lock() { return Lock(store_.getStoreLock()); }

// Hands the store lock to a caller that needs several calls to act as one step. The lock is
// recursive, so the methods of this class can still be called on the same thread while it is held.
std::unique_lock<std::recursive_mutex> VornLocalFactorMain::lockStore() { return lock(); }

// Looks up the user's record without locking, so the caller must hold the store lock. An index
// outside the list gives null, which the reading methods treat as a user without data.
std::shared_ptr<VornLocalFactorMemRecord> VornLocalFactorMain::memoryRecord() {
    const auto& list = store_.getLf();
    return within(lfUserIndex_, list.size()) ? list[static_cast<std::size_t>(lfUserIndex_)] : nullptr;
}

// The variant for methods that write: a missing user record is an error here, where readers return
// an empty value instead. The caller holds the store lock for as long as it uses the reference.
VornLocalFactorMemRecord& VornLocalFactorMain::requireMemoryRecord() {
    const auto record = memoryRecord();
    // The dereference below relies on unsupported() not returning.
    if (!record) {
        Helpers::unsupported();
    }
    return *record;  // the store's list keeps it
}

bool VornLocalFactorMain::hasCurrentUser() {
    Lock guard = lock();
    return memoryRecord() != nullptr;
}

std::shared_ptr<VornLocalFactorMemRecord> VornLocalFactorMain::getCurrentLfMemRecord() {
    Lock guard = lock();
    return memoryRecord();
}

// Returns a copy of the list made under the lock. The copy can be walked without holding the lock
// and does not change when factors are added or removed, but its pointers lead to the shared
// records, so reading or changing what is inside a record still calls for the lock.
VornLocalFactorMain::LfRecords VornLocalFactorMain::getCurrentLfRecord() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getLFRecord() : LfRecords{};
}

// Copies the list of buffers in the same way as getCurrentLfRecord. Positions in the two copies
// correspond only if no factor was removed between the two calls.
VornLocalFactorMain::TmpLfRecords VornLocalFactorMain::getCurrentTmpLfRecord() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getTmpLfRecord() : TmpLfRecords{};
}

// Accepts any position, including NOT_FOUND, and answers null when no factor is there. That lets
// callers pass the result of an index search straight in and test just the pointer.
std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorMain::getLfRecordAt(std::int32_t position) {
    const auto list = getCurrentLfRecord();
    return within(position, list.size()) ? list[static_cast<std::size_t>(position)] : nullptr;
}

std::shared_ptr<VornLocalFactorTemporaryBaseRecord> VornLocalFactorMain::getTmpRecordAt(std::int32_t position) {
    const auto list = getCurrentTmpLfRecord();
    return within(position, list.size()) ? list[static_cast<std::size_t>(position)] : nullptr;
}

// The picture keyboard is what makes a factor the personal one. The first match wins.
std::int32_t VornLocalFactorMain::getPersonalFactorIndex() {
    return firstOf(getCurrentLfRecord(), [](const VornLocalFactorBaseRecord& r) {
        return r.getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
    });
}

std::int32_t VornLocalFactorMain::getComfortFactorIndex() {
    return firstOf(getCurrentLfRecord(),
                   [](const VornLocalFactorBaseRecord& r) { return isComfort(r.getLocalFactorTechnologyIndex()); });
}

// Unlike getPersonalFactorIndex, this also accepts a buffer by its kind, for one whose technology
// is not set yet. Replica buffers are ruled out first, so a replica marked with the personal kind
// does not match.
std::int32_t VornLocalFactorMain::getTmpPersonalFactorIndex() {
    return firstOf(getCurrentTmpLfRecord(), [](const VornLocalFactorTemporaryBaseRecord& r) {
        const Tech t = r.getLocalFactorTechnologyIndex();
        return t != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA &&
               (t == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD || r.getLfType() == LocalFactorIndex::PERSONAL_FACTOR);
    });
}

std::int32_t VornLocalFactorMain::getTmpComfortFactorIndex() {
    // An entry whose technology is not known yet counts by its kind.
    return firstOf(getCurrentTmpLfRecord(), [](const VornLocalFactorTemporaryBaseRecord& r) {
        const Tech t = r.getLocalFactorTechnologyIndex();
        // The personal technology is ruled out before the kind is looked at, so a picture keyboard
        // buffer cannot be taken for the comfort factor even if its kind says so.
        return t != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA && t != Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD &&
               (isComfort(t) || r.getLfType() == LocalFactorIndex::COMFORT_FACTOR);
    });
}

std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorMain::getPersonalFactorRecord() {
    return getLfRecordAt(getPersonalFactorIndex());
}

std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorMain::getComfortFactorRecord() {
    return getLfRecordAt(getComfortFactorIndex());
}

std::shared_ptr<VornLocalFactorTemporaryBaseRecord> VornLocalFactorMain::getTmpPersonalFactorRecord() {
    return getTmpRecordAt(getTmpPersonalFactorIndex());
}

std::shared_ptr<VornLocalFactorTemporaryBaseRecord> VornLocalFactorMain::getTmpComfortFactorRecord() {
    return getTmpRecordAt(getTmpComfortFactorIndex());
}

// A missing id is refused at the start. Otherwise it would compare equal to a factor that has no
// id itself and return that factor's position.
std::int32_t VornLocalFactorMain::getLfRecordByName(const std::optional<std::string>& lfId) {
    if (!lfId) {
        return NOT_FOUND;
    }
    const auto list = getCurrentLfRecord();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->getLfId() == lfId) {
            return static_cast<std::int32_t>(i);
        }
    }
    return NOT_FOUND;
}

// Builds the lookup result in two stages: the position of the factor is filled in here, and
// getLocalFactorIndexCommon adds the position of the server record. Any method other than the
// comfort one is treated as a request for the personal factor.
VornLocalFactorIndex VornLocalFactorMain::getLocalFactorIndexByMethod(VornObjectParameter method,
                                                                      const OptChars& spid) {
    VornLocalFactorIndex result;
    if (method == VornObjectParameter::VOMP_USE_COMFORT_FACTOR) {
        result.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
        result.setLocalFactorMethodAttribute(VornObjectParameter::VOMP_USE_COMFORT_FACTOR);
        result.setLocalFactorIndex(getComfortFactorIndex());
    } else {
        result.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        result.setLocalFactorMethodAttribute(VornObjectParameter::VOMP_USE_PERSONAL_FACTOR);
        result.setLocalFactorIndex(getPersonalFactorIndex());
    }
    return getLocalFactorIndexCommon(spid, result);
}

// Does the same as getLocalFactorIndexByMethod, starting from an authentication vector type. It
// has no fallback to the personal factor: a type that is neither comfort nor personal gives an
// empty result.
VornLocalFactorIndex VornLocalFactorMain::getLocalFactorIndexByAuthVector(AuthVectorType item, const OptChars& spid) {
    VornLocalFactorIndex result;
    if (item == AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR) {
        result.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_COMFORT_FACTOR);
        result.setLocalFactorMethodAttribute(VornObjectParameter::VOMP_USE_COMFORT_FACTOR);
        result.setLocalFactorIndex(getComfortFactorIndex());
    } else if (item == AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR) {
        result.setAuthVectorItem(AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        result.setLocalFactorMethodAttribute(VornObjectParameter::VOMP_USE_PERSONAL_FACTOR);
        result.setLocalFactorIndex(getPersonalFactorIndex());
    } else {
        return VornLocalFactorIndex();
    }
    return getLocalFactorIndexCommon(spid, result);
}

// Completes a lookup with the server's position inside the factor. The result is all or nothing:
// if the factor, the server or the server's reference value is missing, a fresh empty index is
// returned, so the caller never gets a factor position without a usable server position.
VornLocalFactorIndex VornLocalFactorMain::getLocalFactorIndexCommon(const OptChars& spid,
                                                                    VornLocalFactorIndex result) {
    const auto record = getLfRecordAt(result.getLocalFactorIndex());
    if (result.getLocalFactorIndex() == NOT_FOUND || !record) {
        return VornLocalFactorIndex();
    }
    Lock guard = lock();
    const auto& providers = record->getSpRecordList();
    for (std::size_t k = 0; k < providers.size(); ++k) {
        if (providers[k]->getSpid() == spid) {
            // The first record of the server decides.
            if (!providers[k]->getReferenceAuthValue()) {
                return VornLocalFactorIndex();
            }
            result.setProviderIndex(static_cast<std::int32_t>(k));
            return result;
        }
    }
    // The server has no record under this factor.
    return VornLocalFactorIndex();
}

bool VornLocalFactorMain::isAnyLf() {
    if (lfUserIndex_ < 0) {
        return false;
    }
    return !getCurrentLfRecord().empty();
}

// Says whether the user has a picture keyboard factor. Several methods use it as a precondition,
// because locks and buffers are treated as inactive while there is no personal factor.
bool VornLocalFactorMain::isPersonalFactor() { return getPersonalFactorIndex() != NOT_FOUND; }

// Tells whether a given server uses the personal factor. Records of the unused type do not count:
// finalLfUpdate adds such placeholders just to keep a time lock for a server that has no
// reference.
bool VornLocalFactorMain::isPersonalFactor(const OptChars& spid) {
    const auto record = getPersonalFactorRecord();
    if (!record) {
        return false;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid && provider->getAuthVectorType() != AuthVectorType::AUTH_VECTOR_UNUSED) {
            return true;
        }
    }
    return false;
}

// In this overload any factor except the replica qualifies, the comfort factor included. An index
// outside the list gives false.
bool VornLocalFactorMain::isPersonalFactor(std::int32_t lfIndex) {
    const auto record = getLfRecordAt(lfIndex);
    return record && record->getLocalFactorTechnologyIndex() != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA;
}

// Encryption is considered set up once the user record holds a shared secret. The secret's id
// plays no part in this answer.
bool VornLocalFactorMain::isVornEncryption() {
    if (lfUserIndex_ < 0) {
        return false;
    }
    Lock guard = lock();
    const auto record = memoryRecord();
    return record && record->getVornSharedSecret().has_value();
}

std::shared_ptr<VornCoreIdRecord> VornLocalFactorMain::findRecord(const OptChars& spid) {
    return memory_.findRecord(spid, index_);
}

std::optional<std::vector<VornCoreVuxIdRecord>> VornLocalFactorMain::findSpids() { return memory_.findSpids(index_); }

std::int32_t VornLocalFactorMain::syncStore() { return store_.syncStore(); }

// Looks for a factor the user can present. The replica factor is skipped, so a user who has
// nothing but a replica gets false here while isAnyLf gives true.
bool VornLocalFactorMain::isUserLf() {
    for (const auto& record : getCurrentLfRecord()) {
        if (record->getLocalFactorTechnologyIndex() != Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
            return true;
        }
    }
    return false;
}

std::int32_t VornLocalFactorMain::revokeRecord(const OptChars& spid) { return memory_.revokeRecord(spid, index_); }

// ---------------------------------------------------------------- time locks and buffer

bool VornLocalFactorMain::isLfLockedDual(const OptChars& spid1, const OptChars& spid2, std::int32_t lfIndex) {
    // A lock is not reported without a personal factor, whatever the stored counters say.
    if (getPersonalFactorIndex() == NOT_FOUND) {
        return false;
    }
    const auto tmp = getTmpRecordAt(lfIndex);
    // A buffer marked for multiple use suppresses the lock check, so a factor entered once can
    // serve several servers in the same run without a lock stopping it halfway.
    if (tmp && tmp->isMultiUse()) {
        return false;
    }
    const auto record = getLfRecordAt(lfIndex);
    if (!record) {
        return false;
    }
    Lock guard = lock();
    std::shared_ptr<Provider> first;
    std::shared_ptr<Provider> second;
    // Both servers are collected in one pass without stopping early. If a server occurs more than
    // once, its last record counts. The second id is optional and is compared only when present,
    // so a missing id cannot match a record without one.
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid1) {
            first = provider;
        }
        if (spid2 && provider->getSpid() == spid2) {
            second = provider;
        }
    }
    const OptChars home = requireMemoryRecord().getHomeSpid();
    if (first && second) {
        // Both locks are evaluated before the results are combined, so the second check takes
        // place even when the first has already found a lock.
        const bool a = lockOf(*first).isLocked(implicitFailureCounted_, *record, spid1, home, false);
        const bool b = lockOf(*second).isLocked(implicitFailureCounted_, *record, spid2, home, false);
        return a || b;
    }
    const auto only = first ? first : second;
    if (!only) {
        return false;
    }
    // One lock found: it is checked against the run's verification server.
    return lockOf(*only).isLocked(implicitFailureCounted_, *record, getEngine().getSpidLf(), home, false);
}

// Searches the user's own factors for one that some server has locked, shows the lock to the user
// and reports true. The search ends at the first locked factor. Without any lock nothing is
// displayed.
bool VornLocalFactorMain::isLfLockedByAnySp() {
    if (getCurrentLfRecord().empty() || getPersonalFactorIndex() == NOT_FOUND) {
        return false;
    }
    std::shared_ptr<VornLocalFactorTimeLock> shown;
    bool anyLocked = false;
    {
        Lock guard = lock();
        const OptChars home = requireMemoryRecord().getHomeSpid();
        const OptChars spid = getEngine().getSpidLf();
        for (const auto& record : requireMemoryRecord().getLFRecord()) {
            // The replica factor is not entered by the user, so its locks do not block the user
            // here.
            if (record->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
                continue;
            }
            bool locked = false;
            for (const auto& provider : record->getSpRecordList()) {
                if (lockOf(*provider).isLocked(implicitFailureCounted_, *record, spid, home, true)) {
                    locked = true;
                    break;
                }
            }
            if (locked) {
                // The lock that was found need not be the longest one. The user is shown the lock
                // of this factor with the most time left, which is when the factor becomes usable
                // again for all of its servers.
                shown = getMaxTimeLock(record->getSpRecordList());
                anyLocked = true;
                break;
            }
        }
        if (!anyLocked) {
            return false;
        }
    }
    // Called after the guard's block has ended, so this method does not hold the store lock while
    // the user interface shows the message.
    io_.displayLockedLF(shown);
    return true;
}

// Picks the lock with the longest remaining time. Expired locks and records without a lock are
// skipped, so the result is null when nothing is left to wait for. Remaining times of 0, 40 and 25
// select the one with 40. The lock is shared with the record rather than copied.
std::shared_ptr<VornLocalFactorTimeLock> VornLocalFactorMain::getMaxTimeLock(
    const std::vector<std::shared_ptr<VornLocalFactorProviderRecord>>& records) {
    std::shared_ptr<VornLocalFactorTimeLock> best;
    std::int32_t longest = std::numeric_limits<std::int32_t>::min();
    for (const auto& provider : records) {
        const auto& timeLock = provider->getTimeLock();
        if (!timeLock) {
            continue;
        }
        const std::int32_t remaining = timeLock->getUnlockRemainingTime();
        if (remaining > 0 && remaining > longest) {
            best = timeLock;
            longest = remaining;
        }
    }
    return best;
}

// Shows the lock one server has on a factor. A blank time lock stands in when the factor, the
// server or the server's lock is missing, so this overload passes a valid object to the display in
// each case.
void VornLocalFactorMain::displayLfIsLocked(const OptChars& spid, std::int32_t lfIndex) {
    auto shown = std::make_shared<VornLocalFactorTimeLock>();
    if (const auto record = getLfRecordAt(lfIndex)) {
        Lock guard = lock();
        for (const auto& provider : record->getSpRecordList()) {
            if (provider->getSpid() == spid) {
                if (provider->getTimeLock()) {
                    shown = provider->getTimeLock();
                }
                break;
            }
        }
    }
    io_.displayLockedLF(shown);
}

// Shows whichever of two servers' locks lasts longer. In contrast to the overload for one server,
// it passes null when neither server has a record, and the first record found for each server
// decides.
void VornLocalFactorMain::displayLfIsLocked(const OptChars& spid1, const OptChars& spid2, std::int32_t lfIndex) {
    std::shared_ptr<VornLocalFactorTimeLock> first;
    std::shared_ptr<VornLocalFactorTimeLock> second;
    bool found1 = false;
    bool found2 = false;
    if (const auto record = getLfRecordAt(lfIndex)) {
        Lock guard = lock();
        for (const auto& provider : record->getSpRecordList()) {
            if (!found1 && provider->getSpid() == spid1) {
                first = provider->getTimeLock();
                found1 = true;
            }
            if (!found2 && provider->getSpid() == spid2) {
                second = provider->getTimeLock();
                found2 = true;
            }
        }
    }
    // A missing lock and an expired one both count as -1, so a running lock wins over either. With
    // 0 for the first and 30 for the second, the comparison is -1 < 30 and the second is shown.
    // Equal times select the first.
    auto remaining = [](const std::shared_ptr<VornLocalFactorTimeLock>& l) {
        const std::int32_t r = l ? l->getUnlockRemainingTime() : 0;
        return r > 0 ? r : -1;
    };
    if (!found1 && !found2) {
        io_.displayLockedLF(nullptr);
        return;
    }
    io_.displayLockedLF(remaining(first) < remaining(second) ? second : first);
}

// Creates the time lock for a server that is new to a factor. The lock parameters come from the
// profile of the server's management object, and the history is taken from the factor's other
// servers, so a new server does not start without knowledge of earlier failures.
std::shared_ptr<VornLocalFactorTimeLock> VornLocalFactorMain::getNewTimeLock(const VornLocalFactorBaseRecord& lfRecord,
                                                                             const VornCoreIdRecord& idRecord) {
    const std::int32_t k = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                       VornObjectMethod::VOM_INIT, &idRecord);
    auto timeLock = std::make_shared<VornLocalFactorTimeLock>();
    timeLock->createTimeLock(idRecord.getExtObjectProfile(k).get());
    std::int32_t maxFailures = 0;
    std::int64_t earliest = -1;
    Lock guard = lock();
    for (const auto& provider : lfRecord.getSpRecordList()) {
        const auto& other = provider->getTimeLock();
        if (!other) {
            continue;
        }
        // The highest count is taken, not the sum: failure counts of 1, 3 and 2 at the other
        // servers give 3 here. Each server's own count stays in its own record.
        maxFailures = std::max(maxFailures, other->getSpFailureCount());
        const std::int64_t attempt = other->getLastAttempTime();
        // A time of zero or below means no attempt was recorded and is ignored. The earliest real
        // time is kept, and if there is none the value stays at -1.
        if (attempt > 0 && (earliest < 0 || earliest > attempt)) {
            earliest = attempt;
        }
    }
    timeLock->setOtherSpFailureCount(maxFailures);
    timeLock->setLastAttempTime(earliest);
    return timeLock;
}

// Folds the working locks of another run into those of this run, position by position up to the
// shorter of the two lists. Merging keeps the earliest attempt and the highest failure count, so
// repeating the same merge changes nothing in the locks. The server id, if given, is added to the
// list of servers on each call.
void VornLocalFactorMain::mergeTimeLock(const TimeLocks& locks, const OptChars& spid, LocalFactorIndex used) {
    for (std::size_t i = 0; i < timeLock_.size() && i < locks.size(); ++i) {
        if (!locks[i]) {
            continue;
        }
        VornLocalFactorTimeLock& working = *timeLock_[i];
        const std::int64_t attempt = locks[i]->getLastAttempTime();
        // A negative time marks a working lock that has seen no attempt. Starting from -1, an
        // incoming 500 is taken, a later 300 replaces it, and a following 400 is ignored.
        if (attempt > 0 && (working.getLastAttempTime() < 0 || working.getLastAttempTime() > attempt)) {
            working.setLastAttempTime(attempt);
        }
        const std::int32_t failures = locks[i]->getSpFailureCount();
        if (failures > 0 && failures > working.getSpFailureCount()) {
            working.setSpFailureCount(failures);
        }
    }
    if (spid) {
        addSxSpid(spid);
    }
    // Only a definite answer overwrites the factor in use. A nested run in which no factor was
    // entered must not erase what this run already knows.
    if (used == LocalFactorIndex::PERSONAL_FACTOR || used == LocalFactorIndex::COMFORT_FACTOR) {
        reallyUsedLF_ = used;
    }
}

// Takes over the locks of a nested run's manager. The cast confirms that the other manager is of
// this class, since the working locks are not read through the port here. Merging with itself is
// skipped.
void VornLocalFactorMain::mergeTimeLock(VornCoreLocalFactorPort& other) {
    auto* nested = dynamic_cast<VornLocalFactorMain*>(&other);
    if (nested != nullptr && nested != this) {
        mergeTimeLock(nested->getTimeLock(), std::nullopt, nested->getReallyUsedLF());
    }
}

// While the mark is set, isLfLockedDual reports no lock for this factor. It stays until
// resetLocalFactorBufferMultiuse or cleanLocalFactorBufferMultiuse removes it.
void VornLocalFactorMain::setLocalFactorBufferMultiuse(std::int32_t position) {
    if (const auto tmp = getTmpRecordAt(position)) {
        tmp->setMultiUse(true);
    }
}

void VornLocalFactorMain::resetLocalFactorBufferMultiuse(std::int32_t position) {
    if (const auto tmp = getTmpRecordAt(position)) {
        tmp->setMultiUse(false);
    }
}

void VornLocalFactorMain::cleanLocalFactorBufferMultiuse() {
    for (const auto& tmp : getCurrentTmpLfRecord()) {
        tmp->setMultiUse(false);
    }
}

// Resets the secrets but keeps the buffers themselves, so the list still matches the factors by
// position. Any later step that needs an entered factor has to run before this or ask the user
// again.
void VornLocalFactorMain::cleanCurrentTmpLfRecord() {
    for (const auto& tmp : getCurrentTmpLfRecord()) {
        tmp->resetLocalFactorSecret();
    }
}

// The position comes from the stored factors but is used on the buffers, which relies on the two
// lists being aligned.
bool VornLocalFactorMain::isPfMultiuse() {
    const std::int32_t pf = getPersonalFactorIndex();
    if (getCurrentTmpLfRecord().empty() || pf == NOT_FOUND) {
        return false;
    }
    const auto tmp = getTmpRecordAt(pf);
    return tmp && tmp->isMultiUse();
}

std::shared_ptr<VornLocalFactorBaseRecord> VornLocalFactorMain::bufferedFactor(std::int32_t lfIndex) {
    // Without a personal factor nothing is buffered, the comfort factor included.
    return getPersonalFactorIndex() == NOT_FOUND ? nullptr : getLfRecordAt(lfIndex);
}

// Without a given server the strictest one decides: servers that allow 300 and 60 give 60. A
// factor without servers gives 0, as does a user without a personal factor.
std::int32_t VornLocalFactorMain::getLocalFactorBufferTime(std::int32_t lfIndex) {
    const auto record = bufferedFactor(lfIndex);
    if (!record) {
        return 0;
    }
    Lock guard = lock();
    std::int32_t shortest = std::numeric_limits<std::int32_t>::max();
    for (const auto& provider : record->getSpRecordList()) {
        shortest = std::min(shortest, provider->getLocalFactorBufferTime());
    }
    return shortest == std::numeric_limits<std::int32_t>::max() ? 0 : shortest;
}

// Returns what one server allows, regardless of the others. An unknown server gives 0.
std::int32_t VornLocalFactorMain::getLocalFactorBufferTime(std::int32_t lfIndex, const OptChars& spid) {
    const auto record = bufferedFactor(lfIndex);
    if (!record) {
        return 0;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid) {
            return provider->getLocalFactorBufferTime();
        }
    }
    return 0;
}

// ---------------------------------------------------------------- verification outcome and final update

void VornLocalFactorMain::prepareLfVerification(VornCoreRunEngine& engine, AuthVectorType item,
                                                const OptBytes& value, std::int32_t secondaryIndex) {
    auto vector = std::make_shared<VornCoreAuthVector>();
    vector->setType(item);
    vector->setAuthValue(value);
    vector->setSecondaryIndex(secondaryIndex);
    VornCoreEnginePort::of(engine).addInputAuthVector(std::move(vector));
}

// Records one failed attempt with every server of a factor: the server of this run counts it as
// its own failure, the rest as a failure elsewhere. Of three servers, one own counter and two
// counters for others go up by one. The caller holds the store lock.
void VornLocalFactorMain::countFailure(VornLocalFactorBaseRecord& record, const OptChars& spid,
                                       const VornLocalFactorTimeLock& working) {
    for (const auto& provider : record.getSpRecordList()) {
        VornLocalFactorTimeLock& stored = lockOf(*provider);
        if (provider->getSpid() == spid) {
            stored.incrementSpFailureCount();
        } else {
            stored.incrementOtherSpFailureCount();
        }
        // A working lock without an attempt time must not overwrite the time already stored.
        if (working.getLastAttempTime() > 0) {
            stored.setLastAttempTime(working.getLastAttempTime());
        }
    }
}

// Writes the outcome of the run into the stored time locks, then either confirms the success or
// drops the buffered secrets, and finally refreshes the buffers. The store is not synchronised
// here, so callers follow up with syncStore.
void VornLocalFactorMain::finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>& idRecord) {
    // The outcome may be booked only once, or one wrong entry would be counted twice. A call
    // without an identity record does not use up that one time.
    if (finalLfUpdateDone_ || !idRecord) {
        return;
    }
    finalLfUpdateDone_ = true;
    const OptChars spid = idRecord->getSpid();
    bool pfUsed = false;
    bool cfUsed = false;
    bool failed = false;
    {
        Lock guard = lock();
        const auto memoryRecordPtr = memoryRecord();
        const LfRecords factors = memoryRecordPtr ? memoryRecordPtr->getLFRecord() : LfRecords{};
        for (std::size_t i = 0; i < timeLock_.size(); ++i) {
            const VornLocalFactorTimeLock& working = *timeLock_[i];
            // An attempt time shows that a factor was entered, and reallyUsedLF_ tells which kind.
            // Once one of these flags is set, it stays set for the positions that follow.
            if (working.getLastAttempTime() > 0) {
                pfUsed = pfUsed || reallyUsedLF_ == LocalFactorIndex::PERSONAL_FACTOR;
                cfUsed = cfUsed || reallyUsedLF_ == LocalFactorIndex::COMFORT_FACTOR;
            }
            if (working.getSpFailureCount() <= 0) {
                continue;
            }
            // Set before the range check on purpose: a failure at a position without a stored
            // factor still makes the run a failed one, though there is no record to count it in.
            // The list of working locks starts with at least 4 entries, so such positions are
            // normal.
            failed = true;
            if (i >= factors.size()) {
                continue;
            }
            VornLocalFactorBaseRecord& record = *factors[i];
            if (!record.isSpRecordBySpid(spid)) {
                // A server that holds no reference yet still keeps the lock.
                auto placeholder = std::make_shared<Provider>();
                // The new lock is built before the placeholder joins the record, so it draws its
                // history from the other servers alone. countFailure below then adds the present
                // failure to it.
                placeholder->setSpid(spid);
                placeholder->setTimeLock(getNewTimeLock(record, *idRecord));
                const std::int32_t k = VornCoreMath::findExtObject(std::nullopt, EOPTypeName::EOP_TYPE_0_VORN_MGMT,
                                                                   VornObjectMethod::VOM_INIT, idRecord.get());
                const auto profile = idRecord->getExtObjectProfile(k);
                placeholder->setExtObjectType(profile ? profile->getExtObjectType() : std::nullopt);
                placeholder->setAuthVectorType(AuthVectorType::AUTH_VECTOR_UNUSED);
                record.addSpRecord(std::move(placeholder), false);
            }
            countFailure(record, spid, working);
            const std::int32_t c = getComfortFactorIndex();
            // A wrong personal factor also counts against the comfort factor, so switching between
            // the two does not give the user extra attempts.
            if (pfUsed && within(c, factors.size())) {
                countFailure(*factors[static_cast<std::size_t>(c)], spid, working);
            }
        }
    }
    if ((pfUsed || cfUsed) && !failed) {
        // The first call clears this server's counters. The second may need the buffered secret to
        // verify the factor with another server, so neither may come after the buffers have been
        // emptied.
        confirmLFSuccess(spid);
        confirmSuccessOther(spid);
    }
    if ((pfUsed || cfUsed) && failed) {
        // A failed run leaves no buffered secret behind.
        cleanCurrentTmpLfRecord();
        return;
    }
    // A failure without a factor entered in this run, for example one merged from a nested run
    // without its kind, leaves the buffers alone but does not refresh them either.
    if (failed) {
        return;
    }
    // The rule for refreshing depends on the server. In a run with the home server just its own
    // setting counts. In any other run each server of the factor must allow the refresh, and one
    // refusal is enough to prevent it.
    const bool atHome = isMyHomeVux(spid);
    const LfRecords factors = getCurrentLfRecord();
    for (std::size_t j = 0; j < factors.size(); ++j) {
        bool refresh = true;
        {
            Lock guard = lock();
            const auto& providers = factors[j]->getSpRecordList();
            if (providers.empty()) {
                break;  // later factors are not refreshed
            }
            for (const auto& provider : providers) {
                if (atHome) {
                    if (provider->getSpid() == spid) {
                        refresh = provider->isLocalFactorBufferRefreshEnabled();
                    }
                } else if (!provider->isLocalFactorBufferRefreshEnabled()) {
                    refresh = false;
                    break;
                }
            }
        }
        if (const auto tmp = getTmpRecordAt(static_cast<std::int32_t>(j))) {
            // The buffer is told in both cases, with the refresh either allowed or refused. The
            // time passed along is the shortest one any server of the factor permits.
            tmp->refreshLf(refresh, getLocalFactorBufferTime(static_cast<std::int32_t>(j)));
        }
    }
}

// Clears the failure counts after a successful run. This server's own count and attempt time are
// reset. At the other servers only the count of failures elsewhere is reset, because their own
// failures have not been disproved by a success here.
void VornLocalFactorMain::confirmLFSuccess(const OptChars& spid) {
    Lock guard = lock();
    const auto record = memoryRecord();
    if (!record) {
        return;
    }
    const LfRecords& factors = record->getLFRecord();
    const TmpLfRecords& buffers = record->getTmpLfRecord();
    auto clear = [&](VornLocalFactorBaseRecord& factor, std::size_t i, bool confirm) {
        for (const auto& provider : factor.getSpRecordList()) {
            VornLocalFactorTimeLock& stored = lockOf(*provider);
            if (provider->getSpid() == spid) {
                stored.clearSpFailureCount();
                stored.setLastAttempTime(-1);
            } else {
                stored.clearOtherSpFailureCount();
            }
            // The confirmation sits inside the loop over the servers, so the buffer of a factor
            // without any server record stays unconfirmed.
            if (confirm && i < buffers.size()) {
                buffers[i]->confirmLf();
            }
        }
    };
    // A personal factor clears the comfort factor as well, which mirrors finalLfUpdate, where a
    // wrong personal factor counts against both. A comfort factor clears only comfort factors.
    if (reallyUsedLF_ == LocalFactorIndex::PERSONAL_FACTOR) {
        for (std::size_t i = 0; i < factors.size(); ++i) {
            if (factors[i]->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
                clear(*factors[i], i, true);
            }
        }
        const std::int32_t c = getComfortFactorIndex();
        if (within(c, factors.size())) {
            // The comfort factor was not entered: its counters go, its buffer stays unconfirmed.
            clear(*factors[static_cast<std::size_t>(c)], static_cast<std::size_t>(c), false);
        }
    } else if (reallyUsedLF_ == LocalFactorIndex::COMFORT_FACTOR) {
        for (std::size_t i = 0; i < factors.size(); ++i) {
            if (isComfort(factors[i]->getLocalFactorTechnologyIndex())) {
                clear(*factors[i], i, true);
            }
        }
    }
}

// Extends a success to the other servers. A success with the home server is enough by itself.
// After any other server, the factor is first verified a second time through the utilities worker,
// and the counters are cleared only if that returns OK.
void VornLocalFactorMain::confirmSuccessOther(const OptChars& spid) {
    if (!isPersonalFactor()) {
        return;
    }
    bool ok = isMyHomeVux(spid);
    if (!ok) {
        // From here on this server is on the list of servers that have verified the factor. The
        // entry has to be there before the second verification starts.
        VornCoreEnginePort::of(getEngine()).setPrimaryErrorTransfer(false);
        utils_->getSecondaryLfVerifiedVuxList().push_back(spid ? VornCoreChars::toUtf8(*spid) : std::string());
        VornReturnCode rc = VornReturnCode::VORN_RC_UNKNOWN;
        if (reallyUsedLF_ == LocalFactorIndex::PERSONAL_FACTOR) {
            const auto tmp = getTmpPersonalFactorRecord();
            // Verifies with the secret still in the temporary buffer, so the user is not asked
            // again. A missing buffer passes no secret at all.
            rc = utils_->secondaryVerifyLocalFactor(tmp ? tmp->getLocalFactorSecret() : std::nullopt,
                                                    getPersonalFactorIndex(), nullptr, nullptr, &getEngine());
        } else if (reallyUsedLF_ == LocalFactorIndex::COMFORT_FACTOR) {
            const auto tmp = getTmpComfortFactorRecord();
            rc = utils_->secondaryVerifyLocalFactor(tmp ? tmp->getLocalFactorSecret() : std::nullopt,
                                                    getComfortFactorIndex(), nullptr, nullptr, &getEngine());
        }
        // If no factor kind is known, rc still has its initial unknown value, and the counters
        // stay as they are.
        ok = rc == VornReturnCode::VORN_RC_OK;
    }
    if (!ok) {
        return;
    }
    Lock guard = lock();
    const LfRecords factors = getCurrentLfRecord();
    // Goes further than confirmLFSuccess by resetting the own failure count and attempt time of
    // every server on the factor. The flag decides whether the counts of failures elsewhere are
    // reset too, which happens for the personal factor but not for the comfort factor.
    auto clearAll = [](VornLocalFactorBaseRecord& factor, bool others) {
        for (const auto& provider : factor.getSpRecordList()) {
            VornLocalFactorTimeLock& stored = lockOf(*provider);
            stored.clearSpFailureCount();
            stored.setLastAttempTime(-1);
            if (others) {
                stored.clearOtherSpFailureCount();
            }
        }
    };
    if (reallyUsedLF_ == LocalFactorIndex::PERSONAL_FACTOR) {
        for (const auto& factor : factors) {
            if (factor->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
                clearAll(*factor, true);
            }
        }
        const std::int32_t c = getComfortFactorIndex();
        if (within(c, factors.size())) {
            clearAll(*factors[static_cast<std::size_t>(c)], true);
        }
    } else if (reallyUsedLF_ == LocalFactorIndex::COMFORT_FACTOR) {
        for (const auto& factor : factors) {
            if (isComfort(factor->getLocalFactorTechnologyIndex())) {
                clearAll(*factor, false);
            }
        }
    }
}

// Collects the synchronisation events that still need an answer into one confirmation message.
// Null means there is nothing to send, either because no open event exists or because the update
// worker reports a newer version.
std::shared_ptr<VornCoreActionRecord> VornLocalFactorMain::getLfConfirmation() {
    Lock guard = lock();
    auto& events = store_.getEvent();
    if (events.empty() || update_->isNewerVorn()) {
        return nullptr;
    }
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO);
    record->setAction(VornObjectMethod::VOM_CONFIRM_LF_SYNCHRONIZATION);
    bool added = false;
    for (const auto& event : events) {
        if (event && !event->isConfirmed() && event->getType() == VornCoreEventType::VORN_EVENT_TYPE_LF_SYNC) {
            record->addSyncConfirmation(event->getId(), event->getTimeStamp());
            // Marked in the same pass and under the same lock, so a second call does not confirm
            // the event again. An answer that has to be repeated goes through getLfReconfirmation.
            event->setConfirmed(true);
            added = true;
        }
    }
    return added ? record : nullptr;
}

// Builds the confirmation for one given event whatever its state, even if it was confirmed before.
std::shared_ptr<VornCoreActionRecord> VornLocalFactorMain::getLfReconfirmation(VornCoreEventRecord& event) {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO);
    record->setAction(VornObjectMethod::VOM_CONFIRM_LF_SYNCHRONIZATION);
    record->addSyncConfirmation(event.getId(), event.getTimeStamp());
    Lock guard = lock();
    event.setConfirmed(true);
    return record;
}

// ---------------------------------------------------------------- home server and replica servers

OptChars VornLocalFactorMain::getMyHomeVuxSpid() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getHomeSpid() : std::nullopt;
}

std::optional<std::string> VornLocalFactorMain::getMyHomeVuxR3Url() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getHomeVuxR3Url() : std::nullopt;
}

std::optional<std::string> VornLocalFactorMain::getMyHomeVuxGuiUrl() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getHomeVuxGuiUrl() : std::nullopt;
}

// A home server counts as set only when both its id and its service address are stored. The
// address for the user interface is not required.
bool VornLocalFactorMain::isHomeVux() {
    if (lfUserIndex_ < 0) {
        return false;
    }
    Lock guard = lock();
    const auto record = memoryRecord();
    return record && record->getHomeVuxR3Url() && record->getHomeSpid();
}

// Two ids are accepted: the stored home server and the one named for this run in
// replicaHomeVuxSpid_. Without a complete stored home server the answer is no, even if the run has
// named one.
bool VornLocalFactorMain::isMyHomeVux(const OptChars& spid) {
    if (!isHomeVux()) {
        return false;
    }
    if (spid == getMyHomeVuxSpid()) {
        return true;
    }
    return replicaHomeVuxSpid_ && spid == chars(replicaHomeVuxSpid_);
}

bool VornLocalFactorMain::isMyHomeVux(const std::optional<std::string>& spid) { return isMyHomeVux(chars(spid)); }

// Fills in the address only if none is stored. Replacing an existing one takes
// resetMyHomeVuxGuiUrl first.
void VornLocalFactorMain::setNewMyHomeVuxGuiUrl(const std::optional<std::string>& url) {
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    if (!record.getHomeVuxGuiUrl()) {
        record.setHomeVuxGuiUrl(url);
    }
}

void VornLocalFactorMain::resetMyHomeVuxGuiUrl() {
    Lock guard = lock();
    requireMemoryRecord().setHomeVuxGuiUrl(std::nullopt);
}

void VornLocalFactorMain::setMyHomeVux(const OptChars& spid, const std::optional<std::string>& r3Url) {
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setHomeSpid(spid);
    record.setHomeVuxR3Url(r3Url);
}

// Adopts the home server named in the security profiles of the user's identities. All identities
// that name one must agree, the run must be with that very server, and a home server already
// stored is left alone.
void VornLocalFactorMain::settleMyHomeVux(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    using Mode = HomeVuxMode;
    // The starting mode matters: if no identity names a home server and the given record has no
    // profile, takeFrom changes nothing and the method ends at the mode check.
    std::optional<Mode> mode = Mode::HOME_VUX_MODE_NONE;
    std::optional<std::string> homeSpid;
    std::optional<std::string> r3Url;
    std::optional<std::string> guiUrl;
    auto takeFrom = [&](const VornCoreSecurityProfile* profile) {
        if (!profile) {
            return;
        }
        mode = profile->getHomeVuxMode();
        homeSpid = profile->getHomeVuxSpid();
        r3Url = profile->getHomeVuxR3Url();
        guiUrl = profile->getHomeVuxGuiUrl();
    };
    const auto identities = findSpids();
    bool named = false;
    if (identities && !identities->empty()) {
        for (const auto& entry : *identities) {
            const auto record = findRecord(entry.getSpid());
            const VornCoreSecurityProfile* profile = record ? record->getSecurityProfile().get() : nullptr;
            const auto entryMode = profile ? profile->getHomeVuxMode() : std::nullopt;
            // An identity without a profile has an empty mode and is skipped here too, which is
            // why the comparison below may use the profile without a null check.
            if (entryMode != Mode::HOME_VUX_MODE_PASSIVE && entryMode != Mode::HOME_VUX_MODE_ACTIVE) {
                continue;
            }
            if (!named) {
                takeFrom(profile);
                named = true;
            } else if (profile->getHomeVuxSpid() != homeSpid || profile->getHomeVuxR3Url() != r3Url ||
                       profile->getHomeVuxGuiUrl() != guiUrl) {
                // Two identities name different home servers. The engine gets an error status and
                // nothing is stored, because there is no basis for choosing between them.
                engine.setStatusVorn(VornReturnCode::VORN_RC_IHE);
                return;
            }
        }
    }
    if (!named) {
        takeFrom(idRecord.getSecurityProfile().get());
    }
    if (!mode || *mode == Mode::HOME_VUX_MODE_NONE) {
        return;
    }
    if (idRecord.getSpid() != chars(homeSpid)) {
        return;  // the home is adopted only in the run with the home server itself
    }
    // The server's id alone is not enough: the address of the identity must also match the address
    // in the profile, ignoring ASCII case. A missing address on either side counts as a mismatch.
    if (!idRecord.getVuxUrl() || !r3Url || !AsciiCase::equalsIgnoreCase(*idRecord.getVuxUrl(), *r3Url)) {
        Helpers::unsupported();
    }
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    // The three values are stored together and only while no home server is set, so a later run
    // cannot replace it by this route. Changing it goes through changeMyHomeVux or
    // setReplicaHomeVux.
    if (!record.getHomeSpid()) {
        record.setHomeSpid(chars(homeSpid));
        record.setHomeVuxR3Url(r3Url);
        record.setHomeVuxGuiUrl(guiUrl);
    }
}

// Reads the home server for the replica from the action input into the fields of this run, without
// touching the store. The order of the checks matters: if the input both declines a home server
// and names one, the named one wins.
void VornLocalFactorMain::setReplicaHomeVuxParams(VornCoreEnginePort& engine) {
    const auto input = engine.getActionInputRecord();
    if (!input) {
        return;
    }
    if (input->isActionParameter(VornObjectParameter::VOMP_SYNC_NO_HOME_VUX_REPLICA)) {
        homeVuxReplica_ = false;
    }
    if (input->isActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID)) {
        homeVuxReplica_ = true;
        replicaHomeVuxSpid_ = input->getStringActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
        // The id and the service address travel in one parameter, as its first and second value.
        // The address for the user interface has a parameter of its own.
        replicaHomeVuxR3Url_ =
            input->getStringSecondaryActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_SPID);
        replicaHomeVuxGuiUrl_ =
            input->getStringActionParameter(VornObjectParameter::VOMP_SYNC_REPLICA_HOME_VUX_GUI_URL);
    }
}

// Id and address must match within the same identity. The id is compared exactly and the address
// without regard to ASCII case. The id of one identity with the address of another is therefore
// rejected.
bool VornLocalFactorMain::isUserIdentity(const std::optional<std::string>& spid,
                                         const std::optional<std::string>& url) {
    if (!spid || !url) {
        return false;
    }
    const auto identities = findSpids();
    if (!identities) {
        return false;
    }
    for (const auto& entry : *identities) {
        if (entry.getSpid() == chars(spid) && entry.getVuxUrl() &&
            AsciiCase::equalsIgnoreCase(*entry.getVuxUrl(), *url)) {
            return true;
        }
    }
    return false;
}

void VornLocalFactorMain::setReplicaHomeVux(VornCoreIdRecord&, VornCoreEnginePort& engine) {
    // Kept because the next call overwrites these fields before the new values have been checked.
    // isMyHomeVux reads replicaHomeVuxSpid_, so a rejected value left there would give that server
    // the home server's role for the rest of the run.
    const auto stagedSpid = replicaHomeVuxSpid_;
    const auto stagedR3Url = replicaHomeVuxR3Url_;
    const auto stagedGuiUrl = replicaHomeVuxGuiUrl_;
    setReplicaHomeVuxParams(engine);
    if (!homeVuxReplica_) {
        return;
    }
    // The replica may rely on the stored home server when the input names none, but then a
    // complete one has to exist.
    if (!replicaHomeVuxSpid_) {
        if (!isHomeVux()) {
            Helpers::unsupported();
        }
        return;  // the stored home stays
    }
    if (!isUserIdentity(replicaHomeVuxSpid_, replicaHomeVuxR3Url_)) {
        // Refused, it does not count as the home server for the rest of the run either.
        replicaHomeVuxSpid_ = stagedSpid;
        replicaHomeVuxR3Url_ = stagedR3Url;
        replicaHomeVuxGuiUrl_ = stagedGuiUrl;
        Log::d(TAG, "a named home server that is none of the user's identities is not taken");
        Helpers::unsupported();
    }
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setHomeSpid(chars(replicaHomeVuxSpid_));
    record.setHomeVuxR3Url(replicaHomeVuxR3Url_);
    record.setHomeVuxGuiUrl(replicaHomeVuxGuiUrl_);
}

// Replaces the home server, but only with one of the user's own identities. The check comes before
// any change, so a refusal leaves both the run's fields and the store as they were.
void VornLocalFactorMain::changeMyHomeVux(const VornCoreIdRecord&, const OptChars& spid,
                                          const std::optional<std::string>& r3Url,
                                          const std::optional<std::string>& guiUrl) {
    const auto spidText = VornCoreChars::toUtf8(spid);
    if (!isUserIdentity(spidText, r3Url)) {
        Log::d(TAG, "a named home server that is none of the user's identities is not taken");
        Helpers::unsupported();
    }
    replicaHomeVuxSpid_ = spidText;
    replicaHomeVuxR3Url_ = r3Url;
    replicaHomeVuxGuiUrl_ = guiUrl;
    {
        Lock guard = lock();
        VornLocalFactorMemRecord& record = requireMemoryRecord();
        record.setHomeSpid(spid);
        record.setHomeVuxR3Url(r3Url);
        record.setHomeVuxGuiUrl(guiUrl);
    }
    // Done after the lock's block has ended. For a run that was initialised directly, the current
    // identity's temporary record is deleted once the home server has changed.
    if (vornCore_.wasDirectInit()) {
        if (const auto current = getEngine().getActIdRecord()) {
            current->deleteTmpIdRecord(*this);
        }
    }
}

// Accepts a missing record by substituting a shared empty one. The overload it calls does not read
// the record, so the empty one has no effect on the result.
void VornLocalFactorMain::changeMyHomeVux(const VornCoreIdRecord* record, const OptChars& spid,
                                          const std::optional<std::string>& r3Url,
                                          const std::optional<std::string>& guiUrl) {
    static const VornCoreIdRecord none;
    changeMyHomeVux(record ? *record : none, spid, r3Url, guiUrl);
}

// Removes the id and the service address, after which isHomeVux is false, and then has the replica
// factors removed. The lock is held throughout, so no other thread holding it sees replica factors
// without a home server.
void VornLocalFactorMain::resetMyHomeVux() {
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setHomeSpid(std::nullopt);
    record.setHomeVuxR3Url(std::nullopt);
    control_->removeAllReplicaFactors();
}

// Loads the run's fields from the stored home server. The other overload takes them from an
// identity's profile instead, and a record without a profile empties all three.
void VornLocalFactorMain::initHomeVuxParams() {
    replicaHomeVuxSpid_ = VornCoreChars::toUtf8(getMyHomeVuxSpid());
    replicaHomeVuxR3Url_ = getMyHomeVuxR3Url();
    replicaHomeVuxGuiUrl_ = getMyHomeVuxGuiUrl();
}

void VornLocalFactorMain::initHomeVuxParams(const VornCoreIdRecord& record) {
    const auto& profile = record.getSecurityProfile();
    replicaHomeVuxSpid_ = profile ? profile->getHomeVuxSpid() : std::nullopt;
    replicaHomeVuxR3Url_ = profile ? profile->getHomeVuxR3Url() : std::nullopt;
    replicaHomeVuxGuiUrl_ = profile ? profile->getHomeVuxGuiUrl() : std::nullopt;
}

OptChars VornLocalFactorMain::getReplicaVuxSpid() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getReplicaVuxSpid() : std::nullopt;
}

// The replica server and its type are written under one lock, so a reader cannot combine a new id
// with an old type. clearReplicaVuxSpid resets both through this method.
void VornLocalFactorMain::setReplicaVuxSpid(const OptChars& spid, ReplicaType type) {
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setReplicaVuxSpid(spid);
    record.setReplicaType(type);
}

void VornLocalFactorMain::resetLocalReplica() { utils_->resetLocalReplica(); }

void VornLocalFactorMain::clearReplicaVuxSpid() { setReplicaVuxSpid(std::nullopt, ReplicaType::REPLICA_TYPE_UNKNOWN); }

// False when no replica server is stored, so the result is true just for an actual conflict
// between two servers.
bool VornLocalFactorMain::isOtherReplicaVuxSpid(const OptChars& spid) {
    const auto replica = getReplicaVuxSpid();
    return replica.has_value() && replica != spid;
}

ReplicaType VornLocalFactorMain::getReplicaType() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getReplicaType() : ReplicaType(ReplicaType::REPLICA_TYPE_UNKNOWN);
}

void VornLocalFactorMain::addSxSpid(const OptChars& spid) {
    if (spid) {
        sxSpid_.push_back(*spid);
    }
}

// ---------------------------------------------------------------- shared secret, revocation, replica factor

bool VornLocalFactorMain::isCurrentVornSharedSecretEmpty() { return !getCurrentVornSharedSecret(); }

OptBytes VornLocalFactorMain::getCurrentVornSharedSecret() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getVornSharedSecret() : std::nullopt;
}

void VornLocalFactorMain::setCurrentVornSharedSecret(const OptBytes& secret) {
    Lock guard = lock();
    requireMemoryRecord().setVornSharedSecret(secret);
}

std::int64_t VornLocalFactorMain::getCurrentVornSharedSecretId() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getVornSharedSecretId() : VornLocalFactorMemRecord::UNSET_ID;
}

void VornLocalFactorMain::setCurrentVornSharedSecretId(std::int64_t id) {
    Lock guard = lock();
    requireMemoryRecord().setVornSharedSecretId(id);
}

// Returns a copy of the archive, or an empty one without a user record, so it can be read after
// the lock is released.
VornLocalFactorMemRecord::Archive VornLocalFactorMain::getCurrentVornSharedSecretArchive() {
    Lock guard = lock();
    const auto record = memoryRecord();
    return record ? record->getVornSharedSecretArchive() : VornLocalFactorMemRecord::Archive{};
}

void VornLocalFactorMain::addCurrentVornSharedSecretArchive(std::shared_ptr<VornLocalFactorSecretArchiveRecord> item) {
    Lock guard = lock();
    requireMemoryRecord().addVornSharedSecretArchiveItem(std::move(item));
}

void VornLocalFactorMain::addCurrentVornSharedSecretArchive(const OptBytes& secret, std::int64_t id) {
    addCurrentVornSharedSecretArchive(std::make_shared<VornLocalFactorSecretArchiveRecord>(secret, id));
}

void VornLocalFactorMain::clearCurrentVornSharedSecretArchive() {
    Lock guard = lock();
    requireMemoryRecord().clearVornSharedSecretArchive();
}

// Installs a random secret that carries the unset id, which tells it apart from the one made by
// initVornEncryption, whose id is 0. Secret and id are set under one lock so that they stay a
// pair.
void VornLocalFactorMain::setCurrentDummyVornSharedSecret() {
    VornCoreSecurityProfile profile;
    profile.setRandomStringLength(localSecurityProfile_.getLfInternalPrimaryKeyLength());
    Bytes secret = VornCoreMath::getNewRs(profile);
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setVornSharedSecret(secret);
    record.setVornSharedSecretId(VornLocalFactorMemRecord::UNSET_ID);
    // The local copy of the key material is wiped as soon as the record has taken the value, so it
    // does not remain in released memory.
    SecureBytes::wipe(secret);
}

void VornLocalFactorMain::setMeetingRoomId(const OptBytes& id) { utils_->setMeetingRoomId(id); }

// Starts the shared encryption with a new random secret and the id 0. Any current secret is
// replaced, and nothing is put into the archive here, so a caller that still needs the old one
// must archive it beforehand.
void VornLocalFactorMain::initVornEncryption() {
    VornCoreSecurityProfile profile;
    profile.setRandomStringLength(localSecurityProfile_.getLfInternalPrimaryKeyLength());
    Bytes secret = VornCoreMath::getNewRs(profile);
    Lock guard = lock();
    VornLocalFactorMemRecord& record = requireMemoryRecord();
    record.setVornSharedSecret(secret);
    record.setVornSharedSecretId(0);
    SecureBytes::wipe(secret);
}

// The secret is shared by all of the user's identities, so it may go only when none is left. While
// a single identity exists the call does nothing.
void VornLocalFactorMain::resetVornSharedSecret() {
    const auto identities = findSpids();
    if (identities && !identities->empty()) {
        return;
    }
    Lock guard = lock();
    const auto record = memoryRecord();
    if (record && record->getVornSharedSecret()) {
        record->setVornSharedSecret(std::nullopt);
        record->setVornSharedSecretId(VornLocalFactorMemRecord::UNSET_ID);
    }
}

// The first call fixes the time, and later calls in the same run keep it. A negative value stands
// for not set.
void VornLocalFactorMain::setLfRevocationTimeStamp() {
    if (lfRevocationTimeStamp_ < 0) {
        lfRevocationTimeStamp_ = now();
    }
}

std::int32_t VornLocalFactorMain::getReplicaFactorIndex() {
    return firstOf(getCurrentLfRecord(), [](const VornLocalFactorBaseRecord& r) {
        return r.getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA;
    });
}

namespace {

// A replica reference is pending while its new id is set but has not yet taken the place of the
// current one. The three methods below end this state by accepting, discarding or recalling it.
bool isPendingReplica(const Provider& p) {
    return p.getLocalFactorType() == Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA && p.getNewReferenceId() != Provider::UNSET;
}

// Id and value are cleared together, since a leftover value without its id would no longer be
// recognised as pending.
void dropPending(Provider& p) {
    p.setNewReferenceId(Provider::UNSET);
    p.setNewReferenceAuthValue(std::nullopt);
}

}  // namespace

// Makes the pending references the current ones. The old id and value are overwritten, so there is
// no way back afterwards. A missing replica factor is an error here, as there would be nothing to
// confirm.
void VornLocalFactorMain::confirmReplicaFactor() {
    const auto record = getLfRecordAt(getReplicaFactorIndex());
    if (!record) {
        Helpers::unsupported();
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (isPendingReplica(*provider)) {
            provider->setReferenceId(provider->getNewReferenceId());
            provider->setReferenceAuthValue(provider->getNewReferenceAuthValue());
            dropPending(*provider);
        }
    }
}

// Discards the pending references and keeps the current ones. Server records stay in the list even
// when they have no current reference, which is where recallReplicaFactor differs.
void VornLocalFactorMain::cleanTmpReplicaFactor() {
    const auto record = getLfRecordAt(getReplicaFactorIndex());
    if (!record) {
        Helpers::unsupported();
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (isPendingReplica(*provider)) {
            dropPending(*provider);
        }
    }
}

// Undoes a replica that was begun but not confirmed, and simply returns when there is no replica
// factor.
void VornLocalFactorMain::recallReplicaFactor() {
    const auto record = getLfRecordAt(getReplicaFactorIndex());
    if (!record) {
        return;
    }
    Lock guard = lock();
    auto& providers = record->getSpRecordList();
    // Runs backwards so that erasing an entry does not shift those still to be visited. With
    // entries 0 to 2, erasing 1 moves 2 down, but 2 has already been handled.
    for (auto k = providers.size(); k-- > 0;) {
        Provider& provider = *providers[k];
        if (!isPendingReplica(provider)) {
            continue;
        }
        // Without a current reference the record existed only for the pending one, so it is
        // removed altogether. A record with a current reference just loses the pending part.
        if (provider.getReferenceId() == Provider::UNSET) {
            providers.erase(providers.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            dropPending(provider);
        }
    }
}

// Records without a value are passed over, so a later record of the same server can still supply
// one. In getLocalFactorIndexCommon, by contrast, the first record of the server settles the
// matter.
OptBytes VornLocalFactorMain::getReferenceValue(std::int32_t lfIndex, const OptChars& spid) {
    const auto record = getLfRecordAt(lfIndex);
    if (!record) {
        return std::nullopt;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid && provider->getReferenceAuthValue()) {
            return provider->getReferenceAuthValue();
        }
    }
    return std::nullopt;
}

// Needs a personal factor even when the index points to another factor. Records whose id is unset
// are passed over, and NOT_FOUND covers every kind of miss. The last parameter is not used.
std::int32_t VornLocalFactorMain::getReferenceId(std::int32_t lfIndex, const OptChars& spid, bool) {
    if (getPersonalFactorIndex() == NOT_FOUND) {
        return NOT_FOUND;
    }
    const auto record = getLfRecordAt(lfIndex);
    if (!record) {
        return NOT_FOUND;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spid && provider->getReferenceId() != Provider::UNSET) {
            return provider->getReferenceId();
        }
    }
    return NOT_FOUND;
}

// Checks both positions again before use, because the lookup may be empty or may have been made
// before a factor or server was removed.
bool VornLocalFactorMain::isLfReference(const VornLocalFactorIndex& lookup) {
    const auto record = getLfRecordAt(lookup.getLocalFactorIndex());
    if (!record) {
        return false;
    }
    Lock guard = lock();
    const auto& providers = record->getSpRecordList();
    return within(lookup.getProviderIndex(), providers.size()) &&
           providers[static_cast<std::size_t>(lookup.getProviderIndex())]->getReferenceAuthValue().has_value();
}

// Returns the current id, the revoked id and the value as one snapshot taken under the lock, so
// the three belong together. The value may still be empty.
std::optional<VornCoreLocalFactorPort::ReplicaReference> VornLocalFactorMain::getReplicaReference(
    const OptChars& spId) {
    const auto record = getLfRecordAt(getReplicaFactorIndex());
    if (!record) {
        return std::nullopt;
    }
    Lock guard = lock();
    for (const auto& provider : record->getSpRecordList()) {
        if (provider->getSpid() == spId) {
            return ReplicaReference{provider->getReferenceId(), provider->getRevokedRfId(),
                                    provider->getReferenceAuthValue()};
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- removal of a server and recall

VornReturnCode VornLocalFactorMain::removeTheVux(const OptChars& spId) {
    const auto record = findRecord(spId);
    if (!record) {
        // There is no identity to remove, but the server may still be shown to the user, so its
        // display entry is deleted. No factor is asked for.
        io_.deleteDisplaySP(spId, lfUserIndex_);
        return VornReturnCode::VORN_RC_NTD;
    }
    getEngine().setAsked();
    std::shared_ptr<VornLocalFactorExchange> factor;
    // Only a user with a personal factor has to confirm the removal. Without one the exchange
    // stays null, and the inner method skips the whole verification.
    if (const auto personal = control_->getPersonalFactor()) {
        factor = std::make_shared<VornLocalFactorExchange>();
        factor->setIsNew(false);
        factor->setLfId(personal->getLfId());
        factor->setLocalFactorTechnologyIndex(personal->getLocalFactorTechnologyIndex());
        factor->setLfDisplayName(personal->getLfDisplayName());
    }
    VornReturnCode rc = VornReturnCode::VORN_RC_UNKNOWN;
    try {
        rc = removeTheVux(record, spId, factor);
    } catch (...) {
        // The attempt the user made is counted whatever went wrong after it.
        try {
            finalLfUpdate(record);
            syncStore();
        } catch (const std::exception& error) {
            Log::d(TAG, error.what());
        }
        // Rethrows the original exception. A standard exception from the update or the store has
        // been logged and dropped by then, so it does not hide the first error.
        throw;
    }
    // Checked after the removal, when the store shows whether another server remains. This happens
    // before finishRemoval, so the store is synchronised with these changes included.
    if (memory_.isEmpty(index_)) {
        // The last server takes every factor along, the replica factor too.
        utils_->removeAllRf();
        utils_->doRecoverPersonalFactor(false, {});
    }
    finishRemoval(record);
    return rc;
}

// The order counts: the final update changes the stored locks, and the synchronisation after it
// includes them. The asked mark set in removeTheVux is taken back at the end.
void VornLocalFactorMain::finishRemoval(const std::shared_ptr<VornCoreIdRecord>& record) {
    finalLfUpdate(record);
    syncStore();
    getEngine().resetAsked();
}

// Carries out the removal in four steps: verify the personal factor, tell the servers, remove the
// identity, and clean up at the home server. A failed verification returns before anything is sent
// or changed at a server.
VornReturnCode VornLocalFactorMain::removeTheVux(const std::shared_ptr<VornCoreIdRecord>& record,
                                                 const OptChars& spid,
                                                 const std::shared_ptr<VornLocalFactorExchange>& factor) {
    VornReturnCode rc = VornReturnCode::VORN_RC_OK;
    if (factor) {
        const std::int32_t lfIndex = getLfRecordByName(factor->getLfId());
        if (isLfLockedByAnySp()) {
            return VornReturnCode::VORN_RC_LLF;
        }
        // Secrets from earlier entries are reset first, so the removal is not confirmed with a
        // secret that was still buffered from before.
        cleanCurrentTmpLfRecord();
        const auto entered = utils_->getPersonalFactorSecret(lfIndex, getLocalFactorBufferTime(lfIndex));
        if (!entered) {
            return VornReturnCode::VORN_RC_NAU;
        }
        if (entered->getReturnCode() != VornReturnCode::VORN_RC_OK) {
            return entered->getReturnCode();
        }
        const OptBytes& secret = entered->getLocalFactorSecret();
        // The view refers to the bytes without owning them, so the secret has to outlive the
        // verification call below. An exchange without a secret gives an empty view.
        const VornLocalFactorUtils::SecretView view =
            secret ? VornLocalFactorUtils::SecretView(std::span<const std::uint8_t>(*secret)) : std::nullopt;
        if (utils_->secondaryVerifyLocalFactor(view, lfIndex, nullptr, nullptr, nullptr) !=
            VornReturnCode::VORN_RC_OK) {
            return VornReturnCode::VORN_RC_KO;
        }
    }
    // The time and the event id are created once and used both in the broadcast and in the removal
    // call, so the two messages describe the same event.
    const std::int64_t time = now();
    const std::string eventId = VornCryptoServices::generateUUID();
    const auto identities = findSpids();
    // The broadcast needs recipients and a shared secret. Without either the step is skipped and
    // rc stays OK. The list is read before the removal, while the identity still exists.
    if (identities && !identities->empty() && !isCurrentVornSharedSecretEmpty()) {
        VornLocalFactorSynchronization::Servers servers;
        for (const auto& entry : *identities) {
            auto server = std::make_shared<Provider>();
            server->setSpid(entry.getSpid());
            server->setVuxUrl(entry.getVuxUrl());
            servers.push_back(std::move(server));
        }
        auto message = std::make_shared<VornCoreActionRecord>();
        message->setObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        message->setSyncObjectType(EOPTypeName::EOP_TYPE_0_VORN_MGMT);
        message->setAction(VornObjectMethod::VOM_SYNCHRONIZE_REMOVED_VUX);
        message->addVornTimestampParameter(time);
        message->addActionParameter(VornObjectParameter::VOMP_SYNC_EVENT_ID, eventId);
        message->addActionParameter(VornObjectParameter::VOMP_VORN_VERSION,
                                    std::string(VornCoreConstants::CURRENT_VORN_VERSION));
        message->addActionParameter(VornObjectParameter::VOMP_SYNC_REMOVED_VUX_ID, spid,
                                    VornCoreChars::fromUtf8(record->getVuxUrl()));
        // A result other than OK does not stop the removal. It is kept and returned at the end,
        // unless one of the next steps ends with a communication error.
        rc = synchro_->doBroadcastToAll(servers, {message}, false);
    }
    VornCoreRunEngine& engine = getEngine();
    try {
        engine.getExtObjects().doOneVuxRemove(engine, *record, time, VornCoreChars::fromUtf8(std::string_view(eventId)),
                                              false);
    } catch (const std::exception& error) {
        // Only an unreachable server is turned into a return code. Any other error goes up to the
        // caller, which still books the attempt before passing it on.
        if (!Helpers::isSecondaryCommunicationError(error)) {
            throw;
        }
        // The server keeps the identity: nothing more to tell its home server.
        Log::d(TAG, "the server to remove could not be reached");
        return VornReturnCode::VORN_RC_SCE;
    }
    if (engine.getLocalFactorMain().isHomeVux()) {
        try {
            const VornReturnCode cleaned =
                engine.getExtObjects().cleanupHomeVornMap(spid, record->getVuxUrl(), *record, engine);
            // The code for nothing to do is as good as OK here: the home server has no entry for
            // this server, which is the state the clean-up is meant to reach.
            if (cleaned != VornReturnCode::VORN_RC_OK && cleaned != VornReturnCode::VORN_RC_NTD) {
                Helpers::unsupported();
            }
        } catch (const std::exception& error) {
            if (!Helpers::isSecondaryCommunicationError(error)) {
                throw;
            }
            Log::d(TAG, "the home server could not be reached");
            // At this point the identity has already been removed. The code reports just that the
            // home server could not be told, and replaces the result of the broadcast.
            return VornReturnCode::VORN_RC_SCE;
        }
    }
    return rc;
}

// Removes the last factor with this id, in contrast to getLfRecordByName, which finds the first.
// The loop runs over a copy and stops after one removal, because the positions in the copy are no
// longer valid then.
void VornLocalFactorMain::recallLocalFactor(const std::optional<std::string>& lfId) {
    if (!lfId) {
        return;
    }
    const auto list = getCurrentLfRecord();
    for (auto i = list.size(); i-- > 0;) {
        if (list[i]->getLfId() == lfId) {
            utils_->removeLocalFactorData(static_cast<std::int32_t>(i));
            return;
        }
    }
}

// ---------------------------------------------------------------- the user-interface calls

// A dialog that gave no answer at all (a board that could not be stored, say)
// is a factor the user did not give.
std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::orRefused(
    std::shared_ptr<VornLocalFactorExchange> exchange) {
    if (exchange) {
        return exchange;
    }
    auto refused = std::make_shared<VornLocalFactorExchange>();
    refused->setReturnCode(VornReturnCode::VORN_RC_NAU);
    return refused;
}

// Notes an attempt as failed in the working lock before the factor has been verified. If the run
// breaks off after the entry, the attempt is therefore still on record.
void VornLocalFactorMain::implicitFailure(std::int32_t position) {
    if (position < 0) {
        return;
    }
    const auto p = static_cast<std::size_t>(position);
    if (p < timeLock_.size()) {
        timeLock_[p]->setImplicitFailure();
        return;
    }
    // Extends the list up to the position so that locks keep matching factors by index. With 4
    // locks and position 6, blank locks fill 4 and 5 and the marked one is appended as 6.
    while (timeLock_.size() < p) {
        timeLock_.push_back(std::make_shared<VornLocalFactorTimeLock>());
    }
    auto counted = std::make_shared<VornLocalFactorTimeLock>();
    counted->setImplicitFailure();
    timeLock_.push_back(std::move(counted));
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getNewPersonalFactor() {
    return orRefused(io_.getNewPersonalFactor(localSecurityProfile_, lfUserIndex_));
}

// Asks the user for the personal factor. OK from the dialog means that a factor was entered, not
// that it is right, so the attempt is marked at once. A cancelled dialog leaves the lock and the
// factor in use untouched.
std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getPersonalFactor(
    const std::shared_ptr<VornLocalFactorBaseRecord>& record, std::int32_t lfIndex) {
    auto exchange = orRefused(io_.getPersonalFactor(record, lfUserIndex_));
    if (exchange->getReturnCode() != VornReturnCode::VORN_RC_OK) {
        return exchange;
    }
    reallyUsedLF_ = LocalFactorIndex::PERSONAL_FACTOR;
    implicitFailure(lfIndex);
    return exchange;
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getComfortFactor(
    const std::shared_ptr<VornLocalFactorBaseRecord>& comfortRecord,
    const std::shared_ptr<VornLocalFactorBaseRecord>& personalRecord, std::int32_t comfortIndex,
    std::int32_t personalIndex) {
    auto exchange = orRefused(io_.getComfortFactor(comfortRecord, personalRecord, lfUserIndex_));
    if (exchange->getReturnCode() != VornReturnCode::VORN_RC_OK) {
        return exchange;
    }
    // The dialog lets the user answer with the personal factor instead. The technology of the
    // answer, not the request, decides which factor counts as used and at which position the
    // attempt is marked.
    if (exchange->getLocalFactorTechnologyIndex() == Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD) {
        reallyUsedLF_ = LocalFactorIndex::PERSONAL_FACTOR;
        implicitFailure(personalIndex);
    } else {
        reallyUsedLF_ = LocalFactorIndex::COMFORT_FACTOR;
        implicitFailure(comfortIndex);
    }
    return exchange;
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getNewComfortFactor(
    const std::vector<LocalFactorTechnology>& technologies) {
    return orRefused(io_.getNewComfortFactor(technologies, localSecurityProfile_, lfUserIndex_));
}

std::vector<LocalFactorTechnology> VornLocalFactorMain::getAvailableComfortFactorTechnology() {
    return io_.getAvailableComfortFactorTechnology(lfUserIndex_);
}

bool VornLocalFactorMain::isBtDeviceVisible() { return io_.isBtDeviceVisible(lfUserIndex_); }

bool VornLocalFactorMain::displayLfMergeConfirmation(const std::optional<std::string>& first,
                                                     const std::optional<std::string>& second) {
    return io_.displayLfMergeConfirmation(first, second, lfUserIndex_);
}

void VornLocalFactorMain::displayLfMissingReplica(const std::vector<std::string>& spids) {
    io_.displayLfMissingReplica(spids);
}

void VornLocalFactorMain::displayLfCommunicationProblem(const std::vector<std::string>& spids) {
    io_.displayLfCommunicationProblem(spids);
}

std::shared_ptr<VornLocalFactorBackupData> VornLocalFactorMain::getLocalFactorKeyboardData(
    const std::optional<std::string>& boardId) {
    return io_.getLocalFactorBackupData(boardId);
}

bool VornLocalFactorMain::setLocalFactorKeyBoardData(const std::shared_ptr<VornLocalFactorBackupData>& data) {
    return io_.setLocalFactorBackupData(data);
}

// ---------------------------------------------------------------- the core's calls, forwarded to the workers

std::int32_t VornLocalFactorMain::getCurrentLfRecordCount() {
    return static_cast<std::int32_t>(getCurrentLfRecord().size());
}

// Walks all factors and servers under one lock, so the times form a consistent snapshot. The
// result is a flat list in stored order, and unset times are included.
std::vector<std::int64_t> VornLocalFactorMain::getNewReferenceTimeStamps() {
    Lock guard = lock();
    std::vector<std::int64_t> stamps;
    for (const auto& record : getCurrentLfRecord()) {
        for (const auto& provider : record->getSpRecordList()) {
            stamps.push_back(provider->getNewReferenceTimeStamp());
        }
    }
    return stamps;
}

bool VornLocalFactorMain::hasSpRecord(const VornLocalFactorIndex& factor, const OptChars& spId, AuthVectorType item) {
    const auto record = getLfRecordAt(factor.getLocalFactorIndex());
    if (!record) {
        return false;
    }
    Lock guard = lock();
    return record->getSpRecordBySpid(spId, item) != nullptr;
}

std::shared_ptr<VornLocalFactorExchange> VornLocalFactorMain::getPersonalFactorSecret(std::int32_t index,
                                                                                      std::int32_t bufferTime) {
    return utils_->getPersonalFactorSecret(index, bufferTime);
}

void VornLocalFactorMain::doRecoverPersonalFactor(bool others, const std::vector<CharArray>& spIds) {
    utils_->doRecoverPersonalFactor(others, spIds);
}

void VornLocalFactorMain::removeLocalFactorData(std::int32_t n) { utils_->removeLocalFactorData(n); }

// The lock is taken here, around the whole change in the control worker. removeRF uses this path
// without a user id and for the permanent record.
void VornLocalFactorMain::removeMyReplicaFactor(const OptChars& spid, const OptBytes& uid, bool temporary) {
    Lock guard = lock();
    control_->removeMyReplicaFactor(spid, uid, temporary);
}

void VornLocalFactorMain::removeRF(const OptChars& spId) { removeMyReplicaFactor(spId, std::nullopt, false); }

// Runs the update without a local link. updateLfWithLink is the same call with one.
void VornLocalFactorMain::updateLf(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                                   const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                   const ActionRecords& actionInputRecords) {
    update_->updateLf(record, engine, objectRecord, actionInputRecords, nullptr);
}

void VornLocalFactorMain::updateLfWithLink(const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine,
                                           const std::shared_ptr<VornCoreExtObjectRecord>& objectRecord,
                                           const ActionRecords& actionInputRecords, VornCoreLocalLink* localLink) {
    update_->updateLf(record, engine, objectRecord, actionInputRecords, localLink);
}

void VornLocalFactorMain::verifyVornVersion(const ActionRecords& records) { update_->verifyVornVersion(records); }

bool VornLocalFactorMain::isFirstPfSync(const VornCoreActionRecord& record,
                                        const std::shared_ptr<VornCoreExtObjectRecord>& managementRecord) {
    return update_->isFirstPfSync(record, getEngine(), managementRecord);
}

void VornLocalFactorMain::setLfRecoveryTimeStamp(std::int64_t time) { update_->setLfRecoveryTimeStamp(time); }

void VornLocalFactorMain::doBackwardVornSharedSecretSync(VornCoreActionRecord& record, VornCoreLocalLink& link,
                                                         const OptChars&) {
    synchro_->doBackwardVornSharedSecretSync(record, link);
}

OptBytes VornLocalFactorMain::doVornPrimaryDecryption(const OptBytes& encrypted, VornCoreLocalLink& link) {
    return update_->doVornPrimaryDecryption(encrypted, &link);
}

namespace {
// Passes the raw bytes on as text to be read as UTF-8. The view carries its length, so bytes of
// value zero do not cut it short, and missing input stays missing instead of becoming empty text.
OptChars ivText(const OptBytes& extra) {
    if (!extra) {
        return std::nullopt;
    }
    return VornCoreChars::fromUtf8(std::string_view(reinterpret_cast<const char*>(extra->data()), extra->size()));
}
}  // namespace

// Encryption is done by the synchronisation worker and decryption by the update worker. Both
// convert the extra input with ivText, so the two directions get the same form for the same bytes.
// Decryption also takes the id of the secret to use.
OptBytes VornLocalFactorMain::doVornEncryption(const OptBytes& data, const OptBytes& ivExtra, std::int32_t ivNumber) {
    return synchro_->doVornEncryption(data, ivText(ivExtra), ivNumber);
}

OptBytes VornLocalFactorMain::doVornDecryption(const OptBytes& data, const OptBytes& ivExtra, std::int32_t ivNumber,
                                               std::int64_t secretId) {
    return update_->doVornDecryption(data, ivText(ivExtra), ivNumber, secretId);
}

// The core passes its engine as a port, while the workers need the run engine itself. Here and in
// the forwarding calls below, the way from one to the other is through the port's run.
VornReturnCode VornLocalFactorMain::doSynchronizeReplica(const ActionRecords& records, bool flag,
                                                         VornCoreEnginePort& engine) {
    return synchro_->doSynchronizeReplica(records, flag, &engine.getVornCore().getEngine());
}

void VornLocalFactorMain::prepareSyncLfLink(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                            std::int32_t position) {
    synchro_->prepareSyncLfLink(&record, engine.getVornCore().getEngine(), position);
}

VornCoreLocalFactorPort::ActionRecords VornLocalFactorMain::doPrepareSynchronizeRf(ActionRecords records,
                                                                                  const OptChars& spId,
                                                                                  VornCoreEnginePort& engine,
                                                                                  VornObjectMethod method,
                                                                                  bool target) {
    return synchro_->doPrepareSynchronizeRf(records, spId, engine.getVornCore().getEngine(), method, target);
}

void VornLocalFactorMain::doPrepareFinalRfSynchronization(const OptChars& spId, VornCoreEnginePort& engine) {
    synchro_->doPrepareFinalRfSynchronization(spId, engine.getVornCore().getEngine());
}

void VornLocalFactorMain::doPreparedSyncLf(VornCoreEnginePort& engine) {
    synchro_->doPreparedSyncLf(engine.getVornCore().getEngine());
}

// Gives direct access to the worker's own list. Changes made through the pointer take effect
// there, and the pointer must not be used after this manager is gone.
VornCoreLocalFactorPort::ActionRecords* VornLocalFactorMain::getLfSync() { return &synchro_->getLfSync(); }

bool VornLocalFactorMain::isSecondaryLfInit() { return replica_->isSecondaryLfInit(); }

void VornLocalFactorMain::setRfAckBuffer(VornCoreEnginePort& engine) {
    utils_->setRfAckBuffer(engine.getVornCore().getEngine());
}

void VornLocalFactorMain::addFromRfAckBuffer(VornCoreEnginePort& engine) {
    utils_->addFromRfAckBuffer(engine.getVornCore().getEngine());
}

bool VornLocalFactorMain::checkRfAck(VornCoreEnginePort& engine) {
    return utils_->checkRfAck(engine.getVornCore().getEngine());
}

bool VornLocalFactorMain::checkRfSync(VornCoreEnginePort& engine) {
    return utils_->checkRfSync(engine.getVornCore().getEngine());
}

VornReturnCode VornLocalFactorMain::getPrimaryBioLfVerification() { return control_->getPrimaryBioLfVerification(); }

void VornLocalFactorMain::confirmLfVerificationSuccess() { replica_->confirmLfVerificationSuccess(); }

VornReturnCode VornLocalFactorMain::verifyReplicaLocalFactor1(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                              bool primary, VornObjectParameter direction) {
    return replica_->verifyReplicaLocalFactor1(record, engine.getVornCore().getEngine(), primary, direction);
}

VornReturnCode VornLocalFactorMain::verifyReplicaLocalFactor2(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                              VornObjectParameter direction) {
    return replica_->verifyReplicaLocalFactor2(record, engine.getVornCore().getEngine(), direction);
}

// The identity record is ignored: the answer concerns the user's replica factor as a whole and not
// a single server.
bool VornLocalFactorMain::isReplicaFactor(const std::shared_ptr<VornCoreIdRecord>&) {
    return control_->isReplicaFactor();
}

void VornLocalFactorMain::doRfReferenceChange(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    utils_->doRfReferenceChange(record, engine);
}

void VornLocalFactorMain::confirmRfChangeSuccess(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    utils_->confirmRfChangeSuccess(record, engine);
}

void VornLocalFactorMain::createReplicaFactor(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool reinit) {
    control_->createReplicaFactor(record, engine, reinit);
}

void VornLocalFactorMain::removeServiceProvider(VornCoreIdRecord& record) { replica_->removeServiceProvider(record); }

void VornLocalFactorMain::prepareSyncLfData(VornCoreRunEngine& engine, VornCoreLocalLink* localLink) {
    synchro_->prepareSyncLfData(engine, localLink);
}

VornReturnCode VornLocalFactorMain::verifyLocalFactor(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                      VornObjectParameter kind, bool skipLockCheck,
                                                      bool initNewReferences) {
    return control_->verifyLocalFactor(record, engine, kind, skipLockCheck, initNewReferences);
}

bool VornLocalFactorMain::canLocalFactorBeVeryfied(VornCoreIdRecord& record, AuthVectorType item,
                                                   VornCoreEnginePort& engine) {
    return control_->canLocalFactorBeVeryfied(record, item, engine);
}

VornLocalFactorIndex VornLocalFactorMain::createLocalFactor(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                           std::int32_t objectIndex, VornObjectParameter kind,
                                                           AuthVectorType item, VornObjectParameter action) {
    return control_->createLocalFactor(record, engine, objectIndex, kind, item, action);
}

bool VornLocalFactorMain::isLfLocked(VornCoreIdRecord& record, std::int32_t index, bool tolerant) {
    return control_->isLfLocked(record, index, tolerant);
}

void VornLocalFactorMain::setLfIsLocked(VornCoreIdRecord& record, VornCoreEnginePort& engine, AuthVectorType item,
                                        std::int32_t referenceId) {
    control_->setLfIsLocked(record, engine, item, referenceId);
}

void VornLocalFactorMain::setInitPersonalFactorReferenceId(const std::vector<std::int32_t>& ids) {
    control_->setInitPersonalFactorReferenceId(ids);
}

void VornLocalFactorMain::createLocalFactorHome(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                AuthVectorType item) {
    control_->createLocalFactorHome(record, engine, item);
}

void VornLocalFactorMain::doUpdateSyncVuxLfReference(VornCoreEnginePort& engine) {
    control_->doUpdateSyncVuxLfReference(engine);
}

// The stored value is itself a position in the factor list. removeFactorRecord adjusts it when a
// factor in front of it disappears, so it should be read afresh and not kept across a removal.
std::int32_t VornLocalFactorMain::getAlternativeLf(std::int32_t index) {
    const auto record = getLfRecordAt(index);
    if (!record) {
        return NOT_FOUND;
    }
    const auto guard = lock();
    return record->getAlternativeLf();
}

// Returns the server's position together with its reference value, which may be empty. The loop
// does not stop at a match, so the last record of the server decides if there are several.
std::optional<VornCoreLocalFactorPort::ProviderReference> VornLocalFactorMain::getProviderReference(
    std::int32_t index, const OptChars& spId) {
    const auto record = getLfRecordAt(index);
    if (!record) {
        return std::nullopt;
    }
    const auto guard = lock();
    std::optional<ProviderReference> found;
    const auto& providers = record->getSpRecordList();
    for (std::size_t k = 0; k < providers.size(); ++k) {
        if (providers[k] && providers[k]->getSpid() == spId) {
            found = ProviderReference{static_cast<std::int32_t>(k), providers[k]->getReferenceAuthValue()};
        }
    }
    return found;
}

std::optional<std::string> VornLocalFactorMain::getLfId(std::int32_t index) {
    const auto record = getLfRecordAt(index);
    if (!record) {
        return std::nullopt;
    }
    const auto guard = lock();
    return record->getLfId();
}

void VornLocalFactorMain::finishAddTheComfortFactor(VornCoreIdRecord& record, VornCoreEnginePort& engine) {
    control_->finishAddTheComfortFactor(record, engine);
}

void VornLocalFactorMain::setInitComfortFactorReferenceId(const std::vector<std::int32_t>& ids) {
    control_->setInitComfortFactorReferenceId(ids);
}

void VornLocalFactorMain::confirmPersonalFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                       const VornLocalFactorIndex& factor, VornObjectParameter action) {
    utils_->confirmPersonalFactorSuccess(record, engine, factor, action);
}

void VornLocalFactorMain::confirmComfortFactorSuccess(VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                                      VornObjectParameter action) {
    utils_->confirmComfortFactorSuccess(record, engine, action);
}

void VornLocalFactorMain::setPersonalFactorSubstitutesComfortFactor(bool flag) {
    utils_->setPersonalFactorSubstitutesComfortFactor(flag);
}

bool VornLocalFactorMain::isPersonalFactorSubstitutesComfortFactor() {
    return utils_->isPersonalFactorSubstitutesComfortFactor();
}

void VornLocalFactorMain::copyPersonalFactorSubstitutesComfortFactor(bool flag) {
    utils_->copyPersonalFactorSubstitutesComfortFactor(flag);
}

VornReturnCode VornLocalFactorMain::askVuxLF(std::int32_t factorIndex, std::int32_t providerIndex,
                                             const OptBytes& authValue, const ActionRecords& records,
                                             VornCoreRunPort& nested, VornCoreEnginePort& /*primary*/,
                                             const OptChars& spId) {
    // The objects ask on their own behalf: the exchange is not one of the primary run's.
    return utils_->askVuxLF(factorIndex, providerIndex, authValue, &records, nested, nullptr, spId);
}

void VornLocalFactorMain::removeTheVuxLfs(const OptChars& spId) { utils_->removeTheVuxLfs(spId); }

// Removes a factor from all three parallel lists and corrects the positions that other factors
// store. Everything happens under one lock, since a position taken between two of these steps
// would point to different factors in different lists.
void VornLocalFactorMain::removeFactorRecord(std::int32_t position) {
    Lock guard = lock();
    VornLocalFactorMemRecord& memory = requireMemoryRecord();
    auto& records = memory.getLFRecord();
    if (!within(position, records.size())) {
        return;
    }
    records.erase(records.begin() + position);
    // The buffer and the run's lock of a factor go with it, so positions stay parallel.
    auto& buffers = memory.getTmpLfRecord();
    if (within(position, buffers.size())) {
        // The secret is reset before the buffer leaves the list, because another holder of the
        // pointer could keep the buffer alive.
        if (buffers[static_cast<std::size_t>(position)]) {
            buffers[static_cast<std::size_t>(position)]->resetLocalFactorSecret();
        }
        buffers.erase(buffers.begin() + position);
    }
    // The list of working locks can be longer or shorter than the factor list, so it has its own
    // range check.
    if (within(position, timeLock_.size())) {
        timeLock_.erase(timeLock_.begin() + position);
    }
    for (const auto& record : records) {
        // Stored positions behind the removed one move down by one. After position 1 is removed,
        // an alternative of 2 becomes 1, an alternative of 1 becomes NOT_FOUND because that factor
        // is gone, and 0 stays.
        const std::int32_t alternative = record->getAlternativeLf();
        if (alternative == position) {
            record->setAlternativeLf(NOT_FOUND);
        } else if (alternative > position) {
            record->setAlternativeLf(alternative - 1);
        }
    }
}

// The calls from here to the end leave both the dialogue with the user and the return code to the
// control worker. Nothing is locked or synchronised at this level.
VornReturnCode VornLocalFactorMain::changePersonalFactor() { return control_->changePersonalFactor(); }
VornReturnCode VornLocalFactorMain::recoverPersonalFactor() { return control_->recoverPersonalFactor(); }
VornReturnCode VornLocalFactorMain::addComfortFactor(VornCoreRunPort& core) { return control_->addComfortFactor(core); }
VornReturnCode VornLocalFactorMain::removeComfortFactor(VornCoreRunPort& core) {
    return control_->removeComfortFactor(core);
}
bool VornLocalFactorMain::isAvailablePersonalFactor() { return control_->isAvailablePersonalFactor(); }
bool VornLocalFactorMain::isAvailableComfortFactor() { return control_->isAvailableComfortFactor(); }
bool VornLocalFactorMain::allowAddComfortFactor() { return control_->allowAddComfortFactor(); }

}  // namespace vorn
