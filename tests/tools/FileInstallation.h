#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/VornCoreMath.h"
#include "core/factors/VornLocalFactorBaseRecord.h"
#include "core/factors/VornLocalFactorMemRecord.h"
#include "core/factors/VornLocalFactorProviderRecord.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/run/VornCoreEngine.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCorePublic.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "objects/VornCoreExtObjectSet.h"
#include "platform/run/RecordingSleeper.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/storage/PosixFileSystem.h"

namespace vorn::test {

// The reference id of the replica factor the current server names.
constexpr std::int32_t REPLICA_REFERENCE_ID = 7;

// The client's replica-factor reference for the peer in the store, none without one.
inline std::shared_ptr<VornLocalFactorProviderRecord> replicaReferenceIn(VornCoreStoreEnv& store) {
    if (store.getLf().empty()) {
        return nullptr;
    }
    for (const auto& factor : store.getLf().at(0)->getLFRecord()) {
        if (factor->getLocalFactorTechnologyIndex() != LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_REPLICA) {
            continue;
        }
        for (const auto& provider : factor->getSpRecordList()) {
            if (provider->getAuthVectorType() == AuthVectorType::AUTH_VECTOR_ITEM_REPLICA_FACTOR) {
                return provider;
            }
        }
    }
    return nullptr;
}

// Tells of each store file renamed into place, before and after the rename
// (where a run is cut or met from outside).
class RenameWatchingFileSystem : public PosixFileSystem {
public:
    using Watch = std::function<void(bool renamed, const std::string& name)>;
    explicit RenameWatchingFileSystem(Watch watch) : watch_(std::move(watch)) {}
    int rename(const std::string& from, const std::string& to) override {
        const std::string name = std::filesystem::path(to).filename().string();
        watch_(false, name);
        const int result = PosixFileSystem::rename(from, to);
        watch_(true, name);
        return result;
    }

private:
    Watch watch_;
};

// The client as the program wires it, over an identity file in a directory
// of its own; a run through the public entry, the store written after it as
// the login processor writes it.
class FileInstallation {
public:
    explicit FileInstallation(std::string directory) : directory_(std::move(directory)) { start(); }

    // A start of the program: a new store reads the directory's file.
    void start(std::shared_ptr<FileSystem> files = nullptr) {
        auto storage = files ? std::make_shared<DirectoryStorage>(directory_, std::move(files))
                             : std::make_shared<DirectoryStorage>(directory_);
        store = std::make_shared<VornCoreStore>(std::make_shared<VornStoreDiscPlatform>(params_, storage), io, params_);
        EXPECT_GE(store->switchOn(), 0);
    }
    VornCoreResult run(VornPeer& peer, VornPeer::Operation operation, std::shared_ptr<VornSender> sender = nullptr) {
        peer.expect(operation);
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(Bytes{'a', 'u', 't', 'h', '-', '7'});
        input.setVuxUrl(std::string("https://peer.example/VUX/services/R3"));
        const VornCoreResult result =
            entry.start(sender ? std::move(sender) : std::make_shared<VornPeerSender>(peer), input,
                        VornInputType::VORN_INP_TYPE_QR_CODE);
        store->syncStore();
        return result;
    }
    std::shared_ptr<VornCoreIdRecord> identity() const {
        return store->getMemory().empty() ? nullptr : store->getMemory().at(0);
    }
    // The client's replica-factor reference for the peer, none without one.
    std::shared_ptr<VornLocalFactorProviderRecord> replicaReference() const { return replicaReferenceIn(*store); }

    std::shared_ptr<RecordingIOEnv> io = std::make_shared<RecordingIOEnv>();
    std::shared_ptr<VornCoreStore> store;

private:
    std::string directory_;
    std::shared_ptr<VornBuildParams> params_ = std::make_shared<VornBuildParamsInstalled>();
};

inline ::testing::AssertionResult opened(const VornCoreResult& result, const VornPeer& peer) {
    if (!peer.completed() || !peer.lastFailure().empty()) {
        return ::testing::AssertionFailure() << "not completed: " << peer.lastFailure();
    }
    if (!result.getAuthKey() || result.getAuthKey() != peer.expectedAuthKey()) {
        return ::testing::AssertionFailure() << "not the peer's key";
    }
    return ::testing::AssertionSuccess();
}

// The program's wiring for a test's lifetime, and a server of the current
// generation that names the replica factor's reference.
class WiredTest : public ::testing::Test {
protected:
    WiredTest() {
        VornCoreEngine::install();
        VornCoreExtObjectSet::install();
        VornLocalFactorMain::install();
        VornCoreMath::sleeper.set(sleeper);
    }
    ~WiredTest() override {
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExtObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }
    static PeerSetup currentServer(std::int32_t version = 10) {
        PeerSetup setup;
        setup.outVersion = version;
        setup.aokStatus = "CC_BCL";
        setup.finalReturnStatus = "CC_BCL";
        setup.nameReplicaFactorReference(REPLICA_REFERENCE_ID);
        return setup;
    }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
};

}  // namespace vorn::test
