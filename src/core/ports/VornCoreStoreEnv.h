#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/factors/VornLocalFactorMemRecord.h"

namespace vorn {

// The identity store as the core sees it: four live lists and the store's
// own operations. Getters hand out the lists themselves; callers change them
// in place.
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

    IdRecords& getMemory() { return memory_; }
    void setMemory(IdRecords list) { memory_ = std::move(list); }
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
    // In standby the store writes nothing and servers' operations are refused.
    virtual bool isStandbyMode() = 0;

    std::recursive_mutex& getStoreLock() { return lock_; }

private:
    std::recursive_mutex lock_;
    IdRecords memory_;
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
