#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/VornCoreIOEnv.h"
#include "core/ports/VornCoreStoreEnv.h"
#include "env/PictureBoardPort.h"
#include "env/VornBuildParams.h"
#include "env/VornSaveLoad.h"
#include "env/VornSaveLoadTexts.h"
#include "env/VornLocalTablesPort.h"
#include "env/VornStoreDisc.h"
#include "foundation/lang/VornRes.h"
#include "platform/run/Sleeper.h"
#include "vocabulary/base/Installed.h"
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
//
// Programs that share the store's folder take turns: a request holds the
// lock file beside the identity file (holdForRequest), and its first holder
// in this process reads the identity file again when another program wrote
// it since this store last read or wrote it (the digest its header names
// tells), then the local tables whose files changed; the last holder writes
// the tables' pending changes before it lets the lock go. The digest kept is
// the one of the very bytes read or written, never one read apart from them.
// A save under the lock never replaces a file another program wrote behind
// it: it reads that file instead and fails. A lock file that cannot be used
// refuses the hold, as another program keeping the store does.
class VornCoreStore : public VornCoreStoreEnv {
public:
    // How long a request waits for another program to let the store go,
    // and how often it looks.
    static constexpr std::int64_t LOCK_WAIT_MILLIS = 5000;
    static constexpr std::int64_t LOCK_POLL_MILLIS = 50;
    // The lock file is named after the identity file.
    static constexpr std::string_view LOCK_SUFFIX = ".lock";
    // The waits between looks go through this sleeper (the thread's own when
    // none is installed); the wait is measured on the installed clock.
    static Installed<Sleeper> sleeper;
    // Ends every wait for another program's hold under way now, from any
    // thread (a signal, the application's end): each gives up at once, as
    // when the store stayed in use. Later waits wait as usual.
    static void endWaitsUnderWay();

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
    // How many identities the last save serialised anew (the others took
    // the texts kept from the file or from an earlier save), for tests and
    // benchmarks.
    std::size_t serialisedByLastSave();
    bool syncMemory() override;
    bool isStandbyMode() override { return isolatedMode_.load(); }
    void deleteStore();
    const std::shared_ptr<VornStoreDisc>& getVornStoreDisc() const { return disc_; }

    std::unique_ptr<Hold> holdForRequest() override;
    std::unique_ptr<Hold> holdOrLockProblem(std::optional<LockProblem>& problem) override;
    // What the user is told of a lock file that cannot be used.
    static std::string lockProblemText(const VornRes& res, const LockProblem& problem);
    std::unique_ptr<Hold> holdIfFree(std::optional<LockProblem>* problem = nullptr) override;
    // The local tables kept beside the store, read again and written with it.
    void shareWith(std::shared_ptr<VornLocalTablesPort> tables);
    // Called once a request finds the store held by another program and
    // starts to wait (the command line says so).
    void setWaitNotice(std::function<void()> notice);
    // How long a request waits for another program (LOCK_WAIT_MILLIS unless set).
    void setLockWaitMillis(std::int64_t millis);

    // What a record of a "3.1_NONE" store becomes: status on, born now, and
    // the server URL of the first local-factor memory's provider records
    // with its spid (a later match wins).
    static void migrate31(VornCoreIdRecord& record, const LfRecords& lf, std::int64_t nowMillis);

private:
    class RequestHold;

    // What a load saw of the file it read.
    struct FileSeen {
        bool read = false;  // its bytes were read
        std::optional<Bytes> digest;  // the digest their header names
    };
    std::int32_t loadLocked(const std::string& fileName, FileSeen* seen = nullptr);
    // The main file, else the secondary copy; the digest of the main file's
    // bytes as they were read is noted.
    std::int32_t loadFilesLocked();
    // The store as its files are now: an empty one where there are none.
    void rereadLocked();
    // What the memory matches: the main file with this digest, or none.
    void noteLocked(const std::optional<Bytes>& digest, bool present);
    // Whether the main file is still the one last read or written.
    bool sameAsKnownLocked();
    bool fileChangedLocked();
    // The store's hold; without `wait` none at once while another program
    // has it; none at once, with the problem, when the lock file cannot be used.
    std::unique_ptr<Hold> takeHold(bool wait, std::optional<LockProblem>* problem = nullptr);
    enum class LockTry { Taken, Busy, Unusable };
    // One look at the lock file, under the hold mutex.
    LockTry takeFileLock(std::optional<LockProblem>* problem);
    // What another program wrote while this one did not hold the store.
    void catchUpLocked();
    void leaveRequest();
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
    // The main file's digest when the memory last matched it (read or
    // written); not in step when its header could not be read.
    std::optional<Bytes> knownDigest_;  // under the store lock
    bool knownPresent_ = false;         // under the store lock
    bool inStep_ = true;                // under the store lock
    // The identities' texts from one save to the next.
    VornSaveLoadTexts texts_;  // under the store lock

    std::mutex holdMutex_;  // the holders, the lock file, the tables and the notice
    std::int32_t holders_ = 0;
    std::unique_ptr<Storage::Lock> fileLock_;
    std::atomic<bool> fileLockHeld_{false};  // read by saves, which do not take the hold mutex
    std::weak_ptr<VornLocalTablesPort> tables_;
    std::function<void()> waitNotice_;
    std::int64_t lockWaitMillis_ = LOCK_WAIT_MILLIS;
};

}  // namespace vorn
