#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "../platform/DiscFillingUp.h"
#include "../platform/TempDirectory.h"
#include "PeerEntryRun.h"
#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/run/RecordingSleeper.h"

namespace vorn {
namespace {

using test::DiscFillingUp;
using test::RecordingIOEnv;

// A run's factor manager without factors that writes the store when it
// saves, as the real one does.
class SavingFactors : public VornCoreLocalFactorPort {
public:
    explicit SavingFactors(VornCoreRunPort& core) : core_(core) {}
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool) override {}
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return profile_; }
    // The one call here with an effect: it goes to the run's own store, so a save asked of the
    // factor manager can meet the full disc like any other.
    std::int32_t syncStore() override { return core_.getStore().syncStore(); }
    // No factor, home server, replica or shared secret: the run's factor steps have nothing to do.
    void finalLfUpdate(const std::shared_ptr<VornCoreIdRecord>&) override {}
    bool isHomeVux() override { return false; }
    bool isMyHomeVux(const std::optional<std::string>&) override { return false; }
    bool isVornEncryption() override { return false; }
    bool isCurrentVornSharedSecretEmpty() override { return true; }
    OptChars getReplicaVuxSpid() override { return std::nullopt; }
    std::optional<ReplicaReference> getReplicaReference(const OptChars&) override { return std::nullopt; }
    void createReplicaFactor(VornCoreIdRecord&, VornCoreRunEngine&, bool) override {}
    void confirmRfChangeSuccess(VornCoreIdRecord&, VornCoreRunEngine&) override {}
    void resetVornSharedSecret() override {}
    void removeRF(const OptChars&) override {}
    void removeTheVuxLfs(const OptChars&) override {}
    void removeServiceProvider(VornCoreIdRecord&) override {}
    void setCurrentDummyVornSharedSecret() override {}
    void clearCurrentVornSharedSecretArchive() override {}

private:
    // Held by reference, so the run that created this object has to outlive it.
    VornCoreRunPort& core_;
    VornCoreLocalSecurityProfile profile_;
};

class SavingFactorsFactory : public VornCoreLocalFactorPort::Factory {
public:
    // Each run gets its own manager tied to its own core; the numbers and the environment make no
    // difference to it.
    std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                    const VornCoreEnv&) const override {
        return std::make_unique<SavingFactors>(core);
    }
};

// One installation: its identity file in a directory whose disc can fill up,
// runs through the public entry against one peer.
class Installation {
public:
    Installation()
        : fs_(std::make_shared<DiscFillingUp>(pathOf(params_->getVornFileFullName()),
                                              pathOf(params_->getVornSecondaryFileFullName()))) {
        start();
    }

    // The next start of the program: a new store reads the file.
    void start() {
        // The same file system object goes into every new storage, so whether the disc is full
        // carries over a restart, while the store built on it starts afresh.
        auto disc = std::make_shared<VornStoreDiscPlatform>(params_, std::make_shared<DirectoryStorage>(directory_.path(), fs_));
        store = std::make_shared<VornCoreStore>(disc, io, params_);
        store->switchOn();
    }

    // Uses whichever store is current, so after another start the run works on what was read from
    // the file.
    VornCoreResult run(VornPeer& peer, VornPeer::Operation operation) {
        return test::runThroughTheEntry(peer, operation, store, io);
    }

    DiscFillingUp& fs() { return *fs_; }

    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    std::shared_ptr<VornCoreStore> store;

private:
    // Builds the path from the same directory and file name rule as the storage, so that the file
    // system watches the very files the store writes.
    std::string pathOf(const std::optional<std::string>& name) const {
        return directory_.sub(DirectoryStorage::fileNameOf(name.value_or("")));
    }

    // The order of these three matters: the file system's initialiser calls pathOf, which needs
    // the directory, and reads the file names from the parameters.
    test::TempDirectory directory_;
    std::shared_ptr<VornBuildParams> params_ = std::make_shared<VornBuildParamsInstalled>();
    std::shared_ptr<DiscFillingUp> fs_;
};

::testing::AssertionResult opened(const VornCoreResult& result, const VornPeer& peer) {
    if (!peer.completed()) {
        return ::testing::AssertionFailure() << "not completed: " << peer.lastFailure();
    }
    // The missing key is tested by itself, so a result without one fails whatever the peer
    // expects.
    if (!result.getAuthKey() || result.getAuthKey() != peer.expectedAuthKey()) {
        return ::testing::AssertionFailure() << "not the peer's key";
    }
    return ::testing::AssertionSuccess();
}

// An operation and how many times its run writes the identity store before
// the reply that carries what was written: an init once per anti-copy value
// it makes (3), an open and a change once when the anti-copy values advance,
// an erase (of the current generation) once when the provider's factor data
// is gone.
struct SaveCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    VornPeer::Operation operation;
    int savePoints;
};

class SaveFailures : public ::testing::TestWithParam<SaveCase> {
protected:
    SaveFailures() {
        VornCoreEngine::install();
        VornCoreMath::sleeper.set(sleeper_);
        // Has to be in place before a run starts, since the run gets its factor manager from this
        // factory. The destructor empties the slot again for other tests.
        VornCoreLocalFactorPort::ref.set(std::make_shared<const SavingFactorsFactory>());
    }
    ~SaveFailures() override {
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

private:
    std::shared_ptr<RecordingSleeper> sleeper_ = std::make_shared<RecordingSleeper>();
};

TEST_P(SaveFailures, AFailedSaveStopsTheRunAndTheIdentityStillOpens) {
    const SaveCase c = GetParam();
    int points = 0;
    // Has no upper bound; it ends at the first save number that the run never reaches. For the
    // init, saves 1, 2 and 3 are refused and counted, save 4 is never asked for, and the loop
    // stops with 3 points.
    for (int save = 1;; ++save) {
        bool reached = false;
        // The identity opens afterwards in the same process and after a new start.
        for (const bool restart : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "save " << save << (restart ? ", restarted" : ""));
            // A new directory, store and peer for each pass, so that no pass inherits the damage
            // of an earlier one.
            Installation installation;
            PeerSetup setup;
            setup.aokStatus = "CC_BCL";
            setup.finalReturnStatus = "CC_BCL";
            VornPeer peer(setup);
            // An open, change or erase needs an identity to work on, so one is made and opened
            // while the disc still has room.
            if (c.operation != VornPeer::Operation::INIT) {
                ASSERT_TRUE(opened(installation.run(peer, VornPeer::Operation::INIT), peer));
                ASSERT_TRUE(opened(installation.run(peer, VornPeer::Operation::OPEN), peer));
            }
            // Forgets the warnings of the preparation, so that a write error found below belongs
            // to the run under test.
            installation.io->warnings.clear();
            // Lets save - 1 saves through, which makes the save with the loop's number the one
            // that is refused.
            installation.fs().fullAfter(save - 1);

            const VornCoreResult failed = installation.run(peer, c.operation);
            // No refusal means that the run has fewer saves than this number, so it must have
            // completed normally. The break leaves only the restart loop; with reached still
            // false, the check below it ends the outer one.
            if (!installation.fs().refused()) {
                ASSERT_TRUE(peer.completed()) << peer.lastFailure();
                break;
            }
            reached = true;
            EXPECT_FALSE(failed.getAuthKey());
            EXPECT_FALSE(failed.getVornReturnName());
            EXPECT_EQ(failed.getVornFinalAction(),
                      std::optional<VornFinalActionType>(VornFinalActionType::ERROR_PROCESSOR_CONTROL));
            // The save comes before the reply that carries what was written, so a failed one must
            // keep the peer from completing.
            EXPECT_FALSE(peer.completed());
            const auto& warnings = installation.io->warnings;
            EXPECT_NE(std::find(warnings.begin(), warnings.end(), VornCoreMessageCode::VORN_STORE_WRITE_ERROR),
                      warnings.end());
            // The main file must hold exactly what it held when the disc filled up: a refused save
            // may not leave it half written.
            EXPECT_EQ(installation.fs().mainNow(), installation.fs().mainWhenFull());

            // Room is needed again before the restart and the runs below, which save as well.
            installation.fs().heal();
            if (restart) {
                installation.start();
            }
            // After a failed init the client has to make an identity anew. In the other cases the
            // one from the preparation must open directly, even after a failed erase.
            if (c.operation == VornPeer::Operation::INIT) {
                ASSERT_TRUE(opened(installation.run(peer, VornPeer::Operation::INIT), peer));
            }
            EXPECT_TRUE(opened(installation.run(peer, VornPeer::Operation::OPEN), peer));
        }
        if (!reached) {
            break;
        }
        // Counted once for each save number, not for each of the two restart passes.
        ++points;
    }
    // An exact match, so a save added to an operation fails here just as a lost one does, and the
    // table then has to follow.
    EXPECT_EQ(points, c.savePoints);
}

INSTANTIATE_TEST_SUITE_P(PeerRun, SaveFailures,
                         ::testing::Values(SaveCase{"Init", VornPeer::Operation::INIT, 3},
                                           SaveCase{"Open", VornPeer::Operation::OPEN, 1},
                                           SaveCase{"Change", VornPeer::Operation::CHANGE, 1},
                                           SaveCase{"Erase", VornPeer::Operation::ERASE, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
