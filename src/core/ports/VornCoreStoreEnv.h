#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "platform/storage/Storage.h"

namespace vorn {

// The identity store as the core sees it: four live lists and the store's
// own operations. Getters hand out the lists themselves; callers change them
// in place.
//
// A save writes again only the identities that may have changed since the
// store read its file: each one handed out by a changeable way (handOut and
// the other identity operations below, used by VornCoreMemory), and every
// one once the list itself was handed out (getMemory, setMemory). The marks
// last until the store reads its file again: whoever took an identity may
// keep it and change it any time later.
//
// One re-entrant lock guards the whole store: every identity memory over it,
// the public entry's queries and the store's load, save and erase take
// `getStoreLock()`, so no reader sees a list while another thread changes it.
class VornCoreStoreEnv {
public:
    using IdRecords = std::vector<std::shared_ptr<VornCoreIdRecord>>;
    using LfRecords = std::vector<std::shared_ptr<VornLocalFactorMemRecord>>;
    using Events = std::vector<std::shared_ptr<VornCoreEventRecord>>;
    using BrowserControls = std::vector<std::shared_ptr<BrowserControlSet>>;

    VornCoreStoreEnv() = default;
    VornCoreStoreEnv(const VornCoreStoreEnv&) = delete;
    VornCoreStoreEnv& operator=(const VornCoreStoreEnv&) = delete;
    virtual ~VornCoreStoreEnv() = default;

    // The list itself: from now on every identity may have changed.
    IdRecords& getMemory() {
        everyHandedOut_.store(true);
        return memory_;
    }
    void setMemory(IdRecords list) {
        everyHandedOut_.store(true);
        memory_ = std::move(list);
    }

    // Under the store's lock. The list for looking only: nothing taken from
    // it is changed or kept; an identity that is, goes through handOut.
    const IdRecords& peekMemory() const { return memory_; }
    // The identity at `position`, which may change from now on.
    std::shared_ptr<VornCoreIdRecord> handOut(std::size_t position) {
        const auto& record = memory_.at(position);
        markHandedOut(record.get());
        return record;
    }
    // An identity of the list that is about to change (or may, later).
    void markHandedOut(const VornCoreIdRecord* record) {
        if (record != nullptr) {
            handedOut_.insert(record);
        }
    }
    void addToMemory(std::shared_ptr<VornCoreIdRecord> record) {
        markHandedOut(record.get());
        memory_.push_back(std::move(record));
    }
    void replaceInMemory(std::size_t position, std::shared_ptr<VornCoreIdRecord> record) {
        markHandedOut(record.get());
        memory_.at(position) = std::move(record);
    }
    // Whether the identity may differ from what the last save wrote of it.
    bool mayHaveChanged(const VornCoreIdRecord* record) const {
        return everyHandedOut_.load() || handedOut_.count(record) != 0;
    }
    LfRecords& getLf() { return lf_; }
    void setLf(LfRecords list) { lf_ = std::move(list); }
    Events& getEvent() { return event_; }
    void setEvent(Events list) { event_ = std::move(list); }
    BrowserControls& getBrowserControl() { return browserControl_; }
    void setBrowserControl(BrowserControls list) { browserControl_ = std::move(list); }

    // Writes the store to its file: 1 written and verified, -9 not written,
    // -1 nothing written (standby, or the save could not be prepared).
    virtual std::int32_t syncStore() = 0;
    // Whether a save left the file holding what the memory holds, for a
    // caller that must not go on when it did not. The user is told of a write
    // that failed; a save that could not be prepared the store told of itself;
    // in standby nothing is written by design (and every operation refused).
    bool isSaved(std::int32_t result, VornCoreIOEnv& io) {
        if (result >= 0 || isStandbyMode()) {
            return true;
        }
        if (result != -1) {
            io.displayEmergencyWarning(VornCoreMessageCode::VORN_STORE_WRITE_ERROR);
        }
        return false;
    }
    // Whether the main identity file exists.
    virtual bool syncMemory() = 0;

    // Keeps every other program off the store's files while it lives.
    class Hold {
    public:
        virtual ~Hold() = default;
    };
    // The store for one request, from its first read of the store to its
    // last write: another program that shares the files waits meanwhile, and
    // what its runs wrote is read first. None when another program kept the
    // files past the store's bounded wait. A store without files shares
    // nothing and grants it at once.
    virtual std::unique_ptr<Hold> holdForRequest() { return std::make_unique<Hold>(); }
    // A lock file that cannot serve as one: which, and what is wrong with it.
    struct LockProblem {
        Storage::LockFault fault = Storage::LockFault::CannotLock;
        std::string lockFile;
    };
    // holdForRequest; when none is given, `problem` tells a lock file that cannot
    // be used (then no other program is kept off, and nothing may go on)
    // from another program keeping the store (no problem).
    virtual std::unique_ptr<Hold> holdOrLockProblem(std::optional<LockProblem>& problem) {
        problem.reset();
        return holdForRequest();
    }
    // The same hold without the wait, for a caller that must not wait (the
    // window's thread): none at once while another program keeps the files;
    // `problem`, when given, tells a lock file that cannot be used.
    virtual std::unique_ptr<Hold> holdIfFree(std::optional<LockProblem>* problem = nullptr) {
        if (problem) {
            problem->reset();
        }
        return std::make_unique<Hold>();
    }
    // In standby the store writes nothing and servers' operations are refused.
    virtual bool isStandbyMode() = 0;

    std::recursive_mutex& getStoreLock() { return lock_; }

protected:
    // The store's own reach into the list, which marks nothing: for a load,
    // which puts records there that nobody else holds, and a save.
    IdRecords& ownMemory() { return memory_; }
    // The list was just read from the file: nobody else holds its records.
    void forgetHandedOut() {
        handedOut_.clear();
        everyHandedOut_.store(false);
    }

private:
    std::recursive_mutex lock_;
    IdRecords memory_;
    std::unordered_set<const VornCoreIdRecord*> handedOut_;  // under the store's lock
    std::atomic<bool> everyHandedOut_{false};
    LfRecords lf_;
    Events event_;
    BrowserControls browserControl_;
};

// Headless: a store that keeps everything in memory and writes no file. It
// counts the saves and can be put into standby.
class VornCoreInMemoryStore : public VornCoreStoreEnv {
public:
    std::int32_t syncStore() override {
        std::lock_guard lock(getStoreLock());
        ++syncCount_;
        return standby_ ? -1 : 1;
    }
    bool syncMemory() override { return false; }
    bool isStandbyMode() override { return standby_; }
    void setStandbyMode(bool standby) { standby_ = standby; }
    std::int32_t getSyncCount() const { return syncCount_; }

private:
    bool standby_ = false;
    std::int32_t syncCount_ = 0;
};

}  // namespace vorn
