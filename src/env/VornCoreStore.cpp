#include "env/VornCoreStore.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>

#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreSystemIO.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/log/Log.h"
#include "foundation/text/MessageFormat.h"
#include "platform/run/Clock.h"
#include "platform/run/ThreadSleeper.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/client/IdRecordStatusType.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {

namespace {

constexpr std::string_view TAG = "VornCoreStore";

void reportUnsupported() {
    ExceptionListener::catchGeneralException(UnsupportedOperationException(std::string(CoreErrors::UNSUPPORTED_FEATURE)));
}

std::shared_ptr<Sleeper> pollSleeper() {
    static const auto thread = std::make_shared<ThreadSleeper>();
    auto installed = VornCoreStore::sleeper.get();
    return installed ? installed : thread;
}

// The waits for another program's hold under way, for endWaitsUnderWay.
struct StoreWaits {
    std::mutex mutex;
    std::set<SleepInterrupt*> waits;
    std::atomic<std::uint64_t> ended{0};
};

StoreWaits& storeWaits() {
    static StoreWaits waits;
    return waits;
}

// One wait's wake-up, listed while the wait lasts.
class ListedWait {
public:
    ListedWait() : ended_(storeWaits().ended.load()) {
        std::lock_guard lock(storeWaits().mutex);
        storeWaits().waits.insert(&interrupt);
    }
    ~ListedWait() {
        std::lock_guard lock(storeWaits().mutex);
        storeWaits().waits.erase(&interrupt);
    }
    ListedWait(const ListedWait&) = delete;
    ListedWait& operator=(const ListedWait&) = delete;

    // Ended since it began, also by an end that came before it was listed.
    bool isEnded() const { return interrupt.isRaised() || storeWaits().ended.load() != ended_; }

    SleepInterrupt interrupt;

private:
    std::uint64_t ended_;
};

}  // namespace

Installed<Sleeper> VornCoreStore::sleeper;

void VornCoreStore::endWaitsUnderWay() {
    auto& waits = storeWaits();
    std::lock_guard lock(waits.mutex);
    waits.ended.fetch_add(1);
    for (SleepInterrupt* wait : waits.waits) {
        wait->raise();
    }
}

// One request's share of the store's hold; the last one to go lets the lock file go.
class VornCoreStore::RequestHold : public VornCoreStoreEnv::Hold {
public:
    explicit RequestHold(VornCoreStore& store) : store_(store) {}
    ~RequestHold() override { store_.leaveRequest(); }
    RequestHold(const RequestHold&) = delete;
    RequestHold& operator=(const RequestHold&) = delete;

private:
    VornCoreStore& store_;
};

VornCoreStore::VornCoreStore(std::shared_ptr<VornStoreDisc> disc, std::shared_ptr<VornCoreIOEnv> workflow,
                             std::shared_ptr<VornBuildParams> params, std::shared_ptr<PictureBoardPort> boards)
    : disc_(std::move(disc)),
      workflow_(std::move(workflow)),
      params_(std::move(params)),
      boards_(std::move(boards)),
      mainFileName_(params_->getVornFileFullName().value_or("")),
      secondaryFileName_(params_->getVornSecondaryFileFullName().value_or("")) {}

void VornCoreStore::showWarnings() {
    std::vector<VornCoreMessageCode> warnings;
    {
        std::lock_guard lock(getStoreLock());
        warnings.swap(pendingWarnings_);
    }
    for (const VornCoreMessageCode code : warnings) {
        if (workflow_) {
            workflow_->displayEmergencyWarning(code);
        }
    }
}

std::int32_t VornCoreStore::switchOn() {
    std::int32_t result = 0;
    try {
        {
            std::lock_guard lock(getStoreLock());
            setIsolatedMode(false);
            // What an interrupted write left is never read.
            disc_->removeLeftovers();
            if (!disc_->ExistsAnyFile(mainFileName_, secondaryFileName_)) {
                noteLocked(std::nullopt, false);
                return 0;
            }
            result = loadFilesLocked();
        }
        // Only a store that was read knows which picture keyboards its
        // factors use; after a failed load every keyboard would look unused.
        // A keyboard another program's run has just set up is used by no
        // identity file yet: the clean-up waits for no run and, while one
        // holds the store, is left to a later start.
        if (result == 1 && boards_ && workflow_) {
            if (const auto hold = takeHold(false)) {
                boards_->checkUnused(disc_, *this, *workflow_);
            }
        }
    } catch (...) {
        showWarnings();
        throw;
    }
    showWarnings();
    return result;
}

std::int32_t VornCoreStore::loadVornToMemory(const std::string& fileName) {
    std::int32_t result = 0;
    {
        std::lock_guard lock(getStoreLock());
        result = loadLocked(fileName);
    }
    showWarnings();
    return result;
}

void VornCoreStore::rereadLocked() {
    setIsolatedMode(false);
    if (disc_->ExistsAnyFile(mainFileName_, secondaryFileName_)) {
        loadFilesLocked();
        return;
    }
    // Another program's reset took the files: the store is empty.
    eraseLocked();
    noteLocked(std::nullopt, false);
}

std::int32_t VornCoreStore::loadFilesLocked() {
    FileSeen main;
    std::int32_t result = loadLocked(mainFileName_, &main);
    if (result <= 0) {
        eraseLocked();
        result = loadLocked(secondaryFileName_);
        if (result < 1) {
            warn(VornCoreMessageCode::VORN_STORE_READ_ERROR);
            // Neither copy loaded: nothing may overwrite them until a reset.
            setIsolatedMode(true);
        }
    }
    // Whatever another program wrote since, the memory is what these bytes
    // were; a main file that could not be read is not known at all.
    try {
        noteLocked(main.digest, main.read || disc_->ExistsFile(mainFileName_));
    } catch (const std::exception& error) {
        Log::d(TAG, error.what());
        noteLocked(std::nullopt, true);
    }
    return result;
}

void VornCoreStore::noteLocked(const std::optional<Bytes>& digest, bool present) {
    knownDigest_ = digest;
    knownPresent_ = present;
    inStep_ = digest.has_value() || !present;
}

bool VornCoreStore::sameAsKnownLocked() {
    const std::optional<Bytes> now = disc_->readVornDigest(mainFileName_);
    if (now != knownDigest_) {
        return false;
    }
    return now.has_value() || disc_->ExistsFile(mainFileName_) == knownPresent_;
}

bool VornCoreStore::fileChangedLocked() { return !inStep_ || !sameAsKnownLocked(); }

void VornCoreStore::shareWith(std::shared_ptr<VornLocalTablesPort> tables) {
    std::lock_guard hold(holdMutex_);
    tables_ = tables;
}

void VornCoreStore::setWaitNotice(std::function<void()> notice) {
    std::lock_guard hold(holdMutex_);
    waitNotice_ = std::move(notice);
}

void VornCoreStore::setLockWaitMillis(std::int64_t millis) {
    std::lock_guard hold(holdMutex_);
    lockWaitMillis_ = millis;
}

std::unique_ptr<VornCoreStoreEnv::Hold> VornCoreStore::holdForRequest() { return takeHold(true); }

std::unique_ptr<VornCoreStoreEnv::Hold> VornCoreStore::holdIfFree(std::optional<LockProblem>* problem) {
    if (problem) {
        problem->reset();
    }
    return takeHold(false, problem);
}

std::unique_ptr<VornCoreStoreEnv::Hold> VornCoreStore::holdOrLockProblem(std::optional<LockProblem>& problem) {
    problem.reset();
    return takeHold(true, &problem);
}

std::unique_ptr<VornCoreStoreEnv::Hold> VornCoreStore::takeHold(bool wait, std::optional<LockProblem>* problem) {
    const std::shared_ptr<Clock> clock = Clock::get();
    std::optional<std::int64_t> deadline;
    bool told = false;
    ListedWait listed;
    for (;;) {
        std::function<void()> notice;
        {
            std::lock_guard hold(holdMutex_);
            if (holders_ > 0) {
                ++holders_;
                break;
            }
            const LockTry look = takeFileLock(problem);
            if (look == LockTry::Taken) {
                catchUpLocked();
                ++holders_;
                break;
            }
            if (look == LockTry::Unusable) {
                return nullptr;
            }
            if (!deadline) {
                deadline = clock->nowMillis() + lockWaitMillis_;
            }
            if (!wait || clock->nowMillis() >= *deadline) {
                Log::d(TAG, "the store stayed in use by another program");
                return nullptr;
            }
            if (listed.isEnded()) {
                Log::d(TAG, "the wait for the store was ended");
                return nullptr;
            }
            if (!told) {
                told = true;
                Log::d(TAG, "the store is in use by another program; waiting");
                notice = waitNotice_;
            }
        }
        // The other threads of this program reach the store meanwhile.
        if (notice) {
            notice();
        }
        pollSleeper()->sleepInterruptibly(LOCK_POLL_MILLIS, listed.interrupt);
    }
    showWarnings();
    return std::make_unique<RequestHold>(*this);
}

void VornCoreStore::catchUpLocked() {
    // The identities first, then the tables beside them.
    try {
        std::lock_guard lock(getStoreLock());
        if (fileChangedLocked()) {
            Log::d(TAG, "the identity file changed since it was read; reading it again");
            rereadLocked();
        }
    } catch (const std::exception& error) {
        Log::e(TAG, "the identity file could not be checked", error);
        std::lock_guard lock(getStoreLock());
        inStep_ = false;
    }
    if (const auto tables = tables_.lock()) {
        try {
            tables->rereadChangedFiles();
        } catch (const std::exception& error) {
            Log::e(TAG, "the local tables could not be checked", error);
        }
    }
}

VornCoreStore::LockTry VornCoreStore::takeFileLock(std::optional<LockProblem>* problem) {
    const std::string name = mainFileName_ + std::string(LOCK_SUFFIX);
    LockProblem found;
    try {
        fileLock_ = disc_->tryLock(name);
        fileLockHeld_.store(fileLock_ != nullptr);
        return fileLock_ ? LockTry::Taken : LockTry::Busy;
    } catch (const Storage::LockError& error) {
        Log::e(TAG, "the store's lock file cannot be used", error);
        found = LockProblem{error.fault(), error.path()};
    } catch (const std::exception& error) {
        Log::e(TAG, "the store's lock file cannot be used", error);
        found = LockProblem{Storage::LockFault::CannotLock, name};
    }
    // No lock is no turn: what it would guard does not go on.
    fileLock_.reset();
    fileLockHeld_.store(false);
    if (problem) {
        *problem = std::move(found);
    }
    return LockTry::Unusable;
}

std::string VornCoreStore::lockProblemText(const VornRes& res, const LockProblem& problem) {
    std::optional<std::string> what;
    switch (problem.fault) {
        case Storage::LockFault::Folder:
            what = res.get_store_lock_folder();
            break;
        case Storage::LockFault::Link:
            what = res.get_store_lock_link();
            break;
        case Storage::LockFault::NotPlain:
            what = res.get_store_lock_not_plain();
            break;
        case Storage::LockFault::ReadOnly:
            what = res.get_store_lock_read_only();
            break;
        case Storage::LockFault::CannotMake:
            what = res.get_store_lock_cannot_make();
            break;
        case Storage::LockFault::CannotLock:
            what = res.get_store_lock_cannot_lock();
            break;
    }
    return MessageFormat::format(res.get_store_lock_error().value_or("{0}: {1}"),
                                 {problem.lockFile, what.value_or("")});
}

void VornCoreStore::leaveRequest() {
    std::lock_guard hold(holdMutex_);
    if (--holders_ > 0) {
        return;
    }
    // What the request changed in the tables is on file before another program reads them.
    if (const auto tables = tables_.lock()) {
        try {
            tables->writePending();
        } catch (const std::exception& error) {
            Log::e(TAG, "the local tables could not be written", error);
        }
    }
    fileLockHeld_.store(false);
    fileLock_.reset();
}

void VornCoreStore::migrate31(VornCoreIdRecord& record, const LfRecords& lf, std::int64_t nowMillis) {
    record.setIdStatus(IdRecordStatusType::ID_RECORD_STATUS_ON);
    record.setBirthTimeStamp(nowMillis);
    if (lf.empty() || !lf.front()) {
        return;
    }
    for (const auto& factor : lf.front()->getLFRecord()) {
        if (!factor) {
            continue;
        }
        for (const auto& provider : factor->getSpRecordList()) {
            if (provider && provider->getSpid() == record.getSpid()) {
                record.setVuxUrl(provider->getVuxUrl());
            }
        }
    }
}

std::int32_t VornCoreStore::loadLocked(const std::string& fileName, FileSeen* seen) {
    setIsolatedMode(false);
    // The file's text carries keys: wiped however the load ends.
    struct WipedText {
        std::string text;
        ~WipedText() { SecureBytes::wipe(text); }
    } file;
    try {
        const std::shared_ptr<VornSaveLoad> body = disc_->loadVorn(fileName, file.text);
        if (seen && !file.text.empty()) {
            seen->read = true;
            seen->digest = VornStoreDisc::digestOfText(file.text);
        }
        if (!body || !body->getMemVersion()) {
            return -1;
        }
        const std::string version = *body->getMemVersion();
        if (!VornCoreMath::isVornStoreVersionValid(version) || VornCoreMath::isVornStoreOther(version)) {
            warn(VornCoreMessageCode::UCOMPATIBLE_VORN_STORE_VERSION);
            setIsolatedMode(true);
            return -1;
        }
        // The records read now are held by nobody else yet.
        ownMemory().clear();
        forgetHandedOut();
        texts_.clear();
        const bool migrate = version == disc_->get31StoreVersion();
        const std::int64_t now = migrate ? VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis() : 0;
        if (body->getItems()) {
            for (const VornSaveLoadItem& item : *body->getItems()) {
                if (migrate) {
                    migrate31(*item.getMemRecord(), body->getLfMemRecord(), now);
                }
                ownMemory().push_back(item.getMemRecord());
            }
        }
        setLf(body->getLfMemRecord());
        setBrowserControl(body->getBrowserControl());
        if (getLf().empty()) {
            auto first = std::make_shared<VornLocalFactorMemRecord>();
            first->setUserId(0);
            setLf(LfRecords{std::move(first)});
        }
        if (!body->isHashValid()) {
            setIsolatedMode(true);
            return -1;
        }
        // The next save takes the identities' texts from the file where they
        // are what it would write; a migrated record is no longer what its
        // file says.
        if (!migrate) {
            texts_.keepFromFile(*body, std::move(file.text));
        }
        return 1;
    } catch (const std::exception& error) {
        Log::d(TAG, error.what());
        warn(VornCoreMessageCode::VORN_STORE_READ_ERROR);
        reportUnsupported();
        setIsolatedMode(true);
        return -1;
    }
}

void VornCoreStore::eraseVornMemory() {
    std::lock_guard lock(getStoreLock());
    eraseLocked();
}

void VornCoreStore::eraseLocked() {
    ownMemory().clear();
    getLf().clear();
    getBrowserControl().clear();
    VornCoreMemory(*this).initLFMemory();
}

std::shared_ptr<VornSaveLoad> VornCoreStore::prepareVornSave() {
    std::shared_ptr<VornSaveLoad> body;
    try {
        std::lock_guard lock(getStoreLock());
        body = prepareLocked();
    } catch (const StoreException&) {
        showWarnings();
        throw;
    }
    showWarnings();
    return body;
}

std::shared_ptr<VornSaveLoad> VornCoreStore::prepareLocked() {
    if (isStandbyMode()) {
        throw StoreException(-1);
    }
    auto body = std::make_shared<VornSaveLoad>();
    body->setLfMemRecord(getLf());
    body->setBrowserControl(getBrowserControl());
    body->setHashMethod(params_->getVornFileDigestMethod());
    try {
        body->setMemVersion(disc_->getActualStoreVersion());
        VornSaveLoad::Items items;
        items.reserve(ownMemory().size());
        for (const auto& record : ownMemory()) {
            if (record) {
                items.emplace_back(record);
            }
        }
        body->setItems(std::move(items));
    } catch (const std::exception& error) {
        Log::d(TAG, error.what());
        warn(VornCoreMessageCode::VORN_STORE_WRITE_ERROR);
        reportUnsupported();
        throw StoreException(-1);
    }
    return body;
}

std::int32_t VornCoreStore::syncStore() {
    std::int32_t result = 0;
    {
        std::lock_guard lock(getStoreLock());
        result = syncLocked();
    }
    showWarnings();
    return result;
}

std::int32_t VornCoreStore::syncLocked() {
    try {
        const auto body = prepareLocked();
        // Under the lock only this program writes: a file another one put
        // there behind it is read, never replaced by older records.
        if (fileLockHeld_.load() && !sameAsKnownLocked()) {
            Log::e(TAG, "the identity file was replaced behind the store's lock; reading it again, not writing");
            rereadLocked();
            throw StoreException(-9);
        }
        std::span<std::string_view> parts;
        try {
            parts = texts_.compose(*body, [this](const VornCoreIdRecord& record) { return mayHaveChanged(&record); });
        } catch (const std::exception& error) {
            Log::e(TAG, error.what(), error);
            throw StoreException(-9);
        }
        // A text the last save made already has its digest made too.
        OptBytes digest = texts_.sameAsBefore() ? texts_.digest() : std::nullopt;
        const std::int32_t result = disc_->saveVornParts(*body, parts, mainFileName_, secondaryFileName_, digest);
        texts_.noteDigest(digest);
        if (result < 0) {
            throw StoreException(-9);
        }
        noteLocked(digest, true);
        return result;
    } catch (const StoreException& error) {
        // The memory goes on with what the server holds; while no other
        // program replaces the file, the next save can still bring it there.
        return error.getCode();
    } catch (const std::exception& error) {
        Log::d(TAG, error.what());
        return -1;
    }
}

std::int32_t VornCoreStore::switchOff() { return syncStore(); }

std::size_t VornCoreStore::serialisedByLastSave() {
    std::lock_guard lock(getStoreLock());
    return texts_.serialised();
}

bool VornCoreStore::syncMemory() {
    std::lock_guard lock(getStoreLock());
    return disc_->ExistsFile(mainFileName_);
}

void VornCoreStore::deleteStore() {
    std::lock_guard lock(getStoreLock());
    disc_->deleteFile(mainFileName_);
    disc_->deleteFile(secondaryFileName_);
    noteLocked(std::nullopt, disc_->ExistsFile(mainFileName_));
}

}  // namespace vorn
