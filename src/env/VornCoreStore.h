#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ports/VornCoreIOEnv.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "env/PictureBoardPort.h"
#include "env/VornBuildParams.h"
#include "env/VornSaveLoad.h"
#include "env/VornStoreDisc.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/protocol/VornCoreMessageCode.h"

namespace vorn {

// The identity store of the process: it fills the four lists from the
// identity file at start-up (switchOn) and writes them back on request
// (syncStore). A file that was read but carries a store version it does not
// accept, fails its digest or breaks while its records are rebuilt puts the
// store into standby, in which it writes nothing and servers' operations are
// refused; so does a start-up on which neither copy loads, so nothing ever
// overwrites the damaged files.
//
// Every operation holds the store-wide lock. Warnings for the user are shown
// after the lock is released, so a dialog never waits while it is held.
class VornCoreStore : public VornCoreStoreEnv {
public:
    // The store's own failure, with -1 (standby, or the save could not be
    // prepared) or -9 (the main file was not written and verified). It never
    // leaves the store.
    class StoreException : public Exception {
    public:
        explicit StoreException(std::int32_t code) : Exception(std::nullopt), code_(code) {}
        std::int32_t getCode() const { return code_; }

    private:
        std::int32_t code_;
    };

    // `boards` runs the picture-keyboard housekeeping after a good load; none skips it.
    VornCoreStore(std::shared_ptr<VornStoreDisc> disc, std::shared_ptr<VornCoreIOEnv> workflow,
                  std::shared_ptr<VornBuildParams> params, std::shared_ptr<PictureBoardPort> boards = nullptr);

    // 0: no identity file (first start); 1: the main file or, after it
    // failed, the secondary copy was loaded; -1: neither could be loaded.
    std::int32_t switchOn();
    // Loads one file: 1 or -1.
    std::int32_t loadVornToMemory(const std::string& fileName);
    // Empties identities, local-factor memory and browser-control sets (the
    // events stay) and starts a fresh local-factor memory.
    void eraseVornMemory();
    // The body of the identity file over the live lists; StoreException -1
    // in standby or when it cannot be gathered.
    std::shared_ptr<VornSaveLoad> prepareVornSave();
    // 1 written and verified, -9 not, -1 nothing written.
    std::int32_t syncStore() override;
    std::int32_t switchOff();
    bool syncMemory() override;
    bool isStandbyMode() override { return isolatedMode_.load(); }
    void deleteStore();
    const std::shared_ptr<VornStoreDisc>& getVornStoreDisc() const { return disc_; }

    // What a record of a "3.1_NONE" store becomes: status on, born now, and
    // the server URL of the first local-factor memory's provider records
    // with its spid (a later match wins).
    static void migrate31(VornCoreIdRecord& record, const LfRecords& lf, std::int64_t nowMillis);

private:
    std::int32_t loadLocked(const std::string& fileName);
    std::int32_t syncLocked();
    std::shared_ptr<VornSaveLoad> prepareLocked();
    void eraseLocked();
    void warn(VornCoreMessageCode code) { pendingWarnings_.push_back(code); }
    void showWarnings();
    void setIsolatedMode(bool on) { isolatedMode_.store(on); }

    std::shared_ptr<VornStoreDisc> disc_;
    std::shared_ptr<VornCoreIOEnv> workflow_;
    std::shared_ptr<VornBuildParams> params_;
    std::shared_ptr<PictureBoardPort> boards_;
    std::string mainFileName_;
    std::string secondaryFileName_;
    std::atomic<bool> isolatedMode_{false};
    std::vector<VornCoreMessageCode> pendingWarnings_;  // under the store lock
};

}  // namespace vorn
