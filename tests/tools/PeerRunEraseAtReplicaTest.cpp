#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "../platform/FaultyFileSystem.h"
#include "../platform/TempDirectory.h"
#include "FileInstallation.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {
namespace {

using test::FileInstallation;
using test::opened;

const std::string ERASING_URL = "https://peer.example/VUX/services/R3";
const std::string OTHER_URL = "https://other.example/VUX/services/R3";

// Hands each request to the peer its address names: the run's own server,
// or the user's other server that a nested exchange reaches. Tells a test
// when the erase's second step is under way (from the server's Ie2 to the
// client's answer to it) and counts what reaches the other server.
class TwoServers : public VornSender {
public:
    TwoServers(VornPeer& erasing, VornPeer& other)
        : VornSender(ERASING_URL), erasing_(erasing, ERASING_URL), other_(other, OTHER_URL) {}

    std::shared_ptr<KELMARbindingResponse> doRequestVUX(const KELMARbinding& binding, const std::string& url) override {
        return erasing_.doRequestVUX(binding, url);
    }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        if (request.getIe2R()) {
            inSecondStep = false;
        }
        auto answer = erasing_.transportXML(request);
        if (answer && answer->getIe2()) {
            inSecondStep = true;
        }
        return answer;
    }
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request, const std::string& url) override {
        if (url == OTHER_URL) {
            ++toOther;
            return other_.transportXML(request);
        }
        return transportXML(request);
    }
    std::shared_ptr<KELMARresponse> transportXML2(const KELMARrequest& request) override { return transportXML(request); }
    std::shared_ptr<LocalResponseType> localTtransport(const LocalRequestType& request) override {
        return erasing_.localTtransport(request);
    }
    void localTtransportAsync(const LocalRequestType& request) override { erasing_.localTtransportAsync(request); }
    OptBytes getR3Certificate() override { return std::nullopt; }
    OptBytes getR3Certificate(const std::string&) override { return std::nullopt; }
    bool isVORN2Ready() override { return false; }

    bool inSecondStep = false;
    int toOther = 0;

private:
    VornPeerSender erasing_;
    VornPeerSender other_;
};

// The disc under the identity file: each replacement of the main file is
// shown to a test, which may refuse it as a full disc would.
class WatchedFiles : public test::FaultyFileSystem {
public:
    explicit WatchedFiles(std::string mainFile) : mainFile_(std::move(mainFile)) {}
    int rename(const std::string& from, const std::string& to) override {
        if (to.ends_with(mainFile_) && onMainWrite && !onMainWrite()) {
            errno = ENOSPC;
            return -1;
        }
        return FaultyFileSystem::rename(from, to);
    }
    // False refuses the write.
    std::function<bool()> onMainWrite;

private:
    std::string mainFile_;
};

// A run through the public entry against the server at `url`.
VornCoreResult runAt(FileInstallation& client, VornPeer& peer, VornPeer::Operation operation, const std::string& url,
                     std::shared_ptr<VornSender> sender) {
    peer.expect(operation);
    VornCorePublic entry(0, VornCoreEnv(client.store, client.io));
    VornCoreInput input;
    input.setAuthId(Bytes{'a', 'u', 't', 'h', '-', '8'});
    input.setVuxUrl(url);
    const VornCoreResult result = entry.start(std::move(sender), input, VornInputType::VORN_INP_TYPE_QR_CODE);
    client.store->syncStore();
    return result;
}

bool heardRevocation(const VornPeer& peer) {
    const std::string action(*VornObjectMethod(VornObjectMethod::VOM_SYNCHRONIZE_MY_REVOCATION).getValue());
    const auto& heard = peer.clientParameters();
    return std::any_of(heard.begin(), heard.end(), [&](const PeerParameter& p) {
        return p.value && std::string(p.value->begin(), p.value->end()) == action;
    });
}

// A user without a home server whose replica the erasing server holds, with
// a second identity at another server: the erase revokes the personal factor
// at the other server, and that exchange never writes the store while the
// erasing identity is still on; a failed write of the erase tells nobody.
class EraseAtTheReplicaServer : public test::WiredTest {
protected:
    EraseAtTheReplicaServer() : erasing(currentServer()), other(otherServer()) {
        client = std::make_unique<FileInstallation>(directory.path());
        EXPECT_TRUE(opened(client->run(erasing, VornPeer::Operation::INIT), erasing));
        EXPECT_TRUE(opened(runAt(*client, other, VornPeer::Operation::INIT, OTHER_URL,
                                 std::make_shared<VornPeerSender>(other, OTHER_URL)),
                           other));
        EXPECT_EQ(client->store->getMemory().size(), 2u);
        // This installation's replica is at the erasing server.
        client->store->getLf().at(0)->setReplicaVuxSpid(VornCoreChars::fromUtf8("peer.example"));
        EXPECT_EQ(client->store->syncStore(), 1);
        files = std::make_shared<WatchedFiles>(DirectoryStorage::fileNameOf("KELMAR-VORN.dat"));
        client->start(files);
        erased = client->store->getMemory().at(0);
        second = client->store->getMemory().at(1);
        sender = std::make_shared<TwoServers>(erasing, other);
    }
    static PeerSetup otherServer() {
        PeerSetup setup = currentServer();
        setup.spid = "other.example";
        return setup;
    }
    std::string stored() const { return Serializer::serialize(*client->store->prepareVornSave()); }

    test::TempDirectory directory;
    VornPeer erasing;
    VornPeer other;
    std::unique_ptr<FileInstallation> client;
    std::shared_ptr<WatchedFiles> files;
    std::shared_ptr<VornCoreIdRecord> erased;
    std::shared_ptr<VornCoreIdRecord> second;
    std::shared_ptr<TwoServers> sender;
};

TEST_F(EraseAtTheReplicaServer, NoWriteOfTheSecondStepHoldsTheIdentityStillOn) {
    int writes = 0;
    int withTheIdentityOn = 0;
    files->onMainWrite = [&] {
        if (sender->inSecondStep) {
            ++writes;
            withTheIdentityOn += erased->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON ? 1 : 0;
        }
        return true;
    };
    runAt(*client, erasing, VornPeer::Operation::ERASE, ERASING_URL, sender);
    ASSERT_TRUE(erasing.completed()) << erasing.lastFailure();
    EXPECT_TRUE(erasing.identities().at(0).erased);
    // The erase's own write, then the other server's exchange after it.
    EXPECT_GE(writes, 2);
    EXPECT_EQ(withTheIdentityOn, 0);
    EXPECT_GE(sender->toOther, 1);
    EXPECT_TRUE(heardRevocation(other));
    EXPECT_EQ(erased->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    // The revocation revoked the second identity here, and forgot the replica.
    EXPECT_EQ(second->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REVOKED);
    EXPECT_FALSE(client->store->getLf().at(0)->getReplicaVuxSpid());
    // And so it is on file.
    FileInstallation next(directory.path());
    ASSERT_EQ(next.store->getMemory().size(), 2u);
    EXPECT_EQ(next.store->getMemory().at(0)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    EXPECT_EQ(next.store->getMemory().at(1)->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REVOKED);
    EXPECT_FALSE(next.store->getLf().at(0)->getReplicaVuxSpid());
}

TEST_F(EraseAtTheReplicaServer, AFailedWriteOfTheEraseTellsNoOtherServer) {
    const std::string before = stored();
    // The disc refuses the write that holds the erase.
    files->onMainWrite = [&] {
        return !(sender->inSecondStep && erased->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
    };
    client->io->warnings.clear();
    const VornCoreResult erase = runAt(*client, erasing, VornPeer::Operation::ERASE, ERASING_URL, sender);
    EXPECT_FALSE(erase.getAuthKey());
    EXPECT_FALSE(erasing.completed());
    EXPECT_FALSE(erasing.identities().at(0).erased);
    const auto& warnings = client->io->warnings;
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), VornCoreMessageCode::VORN_STORE_WRITE_ERROR), warnings.end());
    // The other server heard nothing, and all is as it was, here and on file.
    EXPECT_EQ(sender->toOther, 0);
    EXPECT_FALSE(heardRevocation(other));
    EXPECT_EQ(erased->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    EXPECT_EQ(second->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
    // Compared whole, not printed: the texts hold the identities' keys.
    EXPECT_TRUE(stored() == before);
    {
        FileInstallation next(directory.path());
        EXPECT_TRUE(Serializer::serialize(*next.store->prepareVornSave()) == before);
    }

    // Both identities still open; the erase goes through on a disc that takes it.
    files->onMainWrite = nullptr;
    EXPECT_TRUE(opened(client->run(erasing, VornPeer::Operation::OPEN), erasing));
    EXPECT_TRUE(opened(runAt(*client, other, VornPeer::Operation::OPEN, OTHER_URL,
                             std::make_shared<VornPeerSender>(other, OTHER_URL)),
                       other));
    runAt(*client, erasing, VornPeer::Operation::ERASE, ERASING_URL, sender);
    EXPECT_TRUE(erasing.completed()) << erasing.lastFailure();
    EXPECT_TRUE(heardRevocation(other));
    EXPECT_EQ(erased->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
}

}  // namespace
}  // namespace vorn
