#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "../platform/FaultyFileSystem.h"
#include "../platform/TempDirectory.h"
#include "FileInstallation.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "foundation/records/Serializer.h"

namespace vorn {
namespace {

using test::FileInstallation;
using test::opened;

constexpr std::int32_t REFERENCE_ID = test::REPLICA_REFERENCE_ID;
constexpr std::int32_t NONE = VornLocalFactorMain::NOT_FOUND;

// --- a re-init whose last message brings the new identity but no replica factor

// A server of a generation from 6 on whose re-init keeps the new identity
// once it sent its confirmation, and names no new replica factor: the client
// cannot renew its factor (none from an init below generation 10, a revoked
// one from 10) and the run fails, after the identity was replaced. A server
// that does not confirm keeps the old identity.
struct ReinitCase {
    const char* name;
    std::int32_t version;
    APTypeName variant;
    std::string keyAgreement;
    std::string ri3Status;
};

class ReinitKeepsTheServersIdentity : public test::WiredTest, public ::testing::WithParamInterface<ReinitCase> {};

TEST_P(ReinitKeepsTheServersIdentity, TheNextOpenIsTheIdentityTheServerHolds) {
    const ReinitCase c = GetParam();
    const auto server = [&] {
        PeerSetup setup = currentServer(c.version);
        setup.variant = c.variant;
        setup.keyAgreement = c.keyAgreement;
        return setup;
    };
    // An init makes the replica factor from generation 10.
    const bool replica = c.version >= 10;
    test::TempDirectory directory;
    FileInstallation client(directory.path());
    VornPeer peer(server());
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::INIT), peer));
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
    const Bytes oldUid = *client.identity()->getUid();
    if (replica) {
        ASSERT_NE(client.replicaReference(), nullptr);
        ASSERT_EQ(client.replicaReference()->getReferenceId(), REFERENCE_ID);
    } else {
        ASSERT_EQ(client.replicaReference(), nullptr);
    }

    peer.setup().aokParameters.clear();  // no replica factor named
    peer.setup().ri3Status = c.ri3Status;
    const VornCoreResult reinit = client.run(peer, VornPeer::Operation::REINIT);
    const bool confirmed = c.ri3Status == "OK";
    if (confirmed) {
        EXPECT_FALSE(reinit.getAuthKey()) << "the run failed";
        EXPECT_EQ(reinit.getVornFinalAction(),
                  std::optional<VornFinalActionType>(VornFinalActionType::ERROR_PROCESSOR_CONTROL));
    }
    ASSERT_EQ(peer.identities().size(), 1u);
    const Bytes held = peer.identities().at(0).uid;
    // A server that confirmed holds the new identity; one that did not, the old one.
    EXPECT_EQ(held != oldUid, confirmed);
    EXPECT_EQ(peer.identities().at(0).revokedReplica, replica ? std::optional<std::int32_t>(REFERENCE_ID) : std::nullopt);
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a new start" : "in the same process");
        if (restarted) {
            client.start();
        }
        ASSERT_EQ(client.store->getMemory().size(), 1u);
        ASSERT_NE(client.identity(), nullptr);
        EXPECT_EQ(client.identity()->getUid(), OptBytes(held));
        EXPECT_EQ(client.identity()->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
        // The replica factor as the server's second message left it: revoked, or none.
        const auto reference = client.replicaReference();
        if (replica) {
            ASSERT_NE(reference, nullptr);
            EXPECT_EQ(reference->getReferenceId(), NONE);
            EXPECT_EQ(reference->getRevokedRfId(), REFERENCE_ID);
            EXPECT_FALSE(reference->getReferenceAuthValue());
        } else {
            EXPECT_EQ(reference, nullptr);
        }
    }

    peer.setup() = server();
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
    // A re-init that names the factor renews it; the identity goes on opening.
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::REINIT), peer));
    ASSERT_NE(client.replicaReference(), nullptr);
    EXPECT_EQ(client.replicaReference()->getReferenceId(), REFERENCE_ID);
    EXPECT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
}

INSTANTIATE_TEST_SUITE_P(
    PeerRun, ReinitKeepsTheServersIdentity,
    ::testing::Values(ReinitCase{"AgreedKeysAt6", 6, APTypeName::AP_5_UKP2, "ECDH/AES/CBC/PKCS5Padding", "OK"},
                      ReinitCase{"SchnorrAt9", 9, APTypeName::AP_6_UKP3, "ECDH/AES/CBC/PKCS5Padding", "OK"},
                      ReinitCase{"DiffieHellmanAt8", 8, APTypeName::AP_4_UKP, "DH/AES/CBC/PKCS5Padding", "OK"},
                      ReinitCase{"SchnorrAt10", 10, APTypeName::AP_6_UKP3, "ECDH/AES/CBC/PKCS5Padding", "OK"},
                      // Not confirmed ("CR"): the client keeps the old identity,
                      // which the server still accepts.
                      ReinitCase{"NotConfirmedAt10", 10, APTypeName::AP_6_UKP3, "ECDH/AES/CBC/PKCS5Padding", "KO"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- an erase whose one write fails

// The store cannot be written from the server's erase message on (the
// erase's own write fails) until the client sends again (its report of the
// failure): a disc that was full for a while.
class FailingTheEraseWrite : public VornPeerSender {
public:
    FailingTheEraseWrite(VornPeer& peer, test::FaultyFileSystem& files) : VornPeerSender(peer), files_(files) {}
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        files_.heal();
        auto answer = VornPeerSender::transportXML(request);
        if (request.getIe1R()) {
            files_.failCall(test::FaultyFileSystem::Call::Rename, ENOSPC);
        }
        return answer;
    }

private:
    test::FaultyFileSystem& files_;
};

class EraseWriteFailureRestores : public test::WiredTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(EraseWriteFailureRestores, TheIdentityAndItsFactorsStayAndTheNextWritesStoreThem) {
    const std::int32_t version = GetParam();
    test::TempDirectory directory;
    FileInstallation client(directory.path());
    VornPeer peer(currentServer(version));
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::INIT), peer));
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
    auto files = std::make_shared<test::FaultyFileSystem>();
    client.start(files);
    const Bytes uid = *client.identity()->getUid();
    // From generation 10 the identity has a replica factor, which the erase revokes.
    const bool replica = version >= 10;
    ASSERT_EQ(client.replicaReference() != nullptr, replica);
    const OptBytes replicaValue = replica ? client.replicaReference()->getReferenceAuthValue() : std::nullopt;
    ASSERT_EQ(replicaValue.has_value(), replica);
    // What the store would write: the identities, the factors and the browser controls.
    const auto stored = [&] { return Serializer::serialize(*client.store->prepareVornSave()); };
    const std::string before = stored();

    client.io->warnings.clear();
    const VornCoreResult erase =
        client.run(peer, VornPeer::Operation::ERASE, std::make_shared<FailingTheEraseWrite>(peer, *files));
    EXPECT_FALSE(erase.getAuthKey());
    EXPECT_FALSE(peer.completed());
    EXPECT_FALSE(peer.identities().at(0).erased);
    EXPECT_NE(std::find(client.io->warnings.begin(), client.io->warnings.end(), VornCoreMessageCode::VORN_STORE_WRITE_ERROR),
              client.io->warnings.end());
    // The run's end wrote the store again (the login processor does); one more write here.
    EXPECT_EQ(client.store->syncStore(), 1);

    // In memory and on file, all as it was: the identity, and its replica factor live.
    EXPECT_EQ(stored(), before);
    const auto expectKept = [&](const FileInstallation& installation) {
        ASSERT_NE(installation.identity(), nullptr);
        EXPECT_EQ(installation.identity()->getUid(), OptBytes(uid));
        EXPECT_EQ(installation.identity()->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
        const auto reference = installation.replicaReference();
        if (!replica) {
            EXPECT_EQ(reference, nullptr);
            return;
        }
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->getReferenceId(), REFERENCE_ID);
        EXPECT_EQ(reference->getReferenceAuthValue(), replicaValue);
        EXPECT_EQ(reference->getRevokedRfId(), NONE);
    };
    {
        SCOPED_TRACE("in the same process");
        expectKept(client);
    }
    {
        SCOPED_TRACE("on file");
        FileInstallation next(directory.path());
        expectKept(next);
        EXPECT_EQ(Serializer::serialize(*next.store->prepareVornSave()), before);
    }

    // It opens, in the same process and after a new start, and a new erase goes through.
    EXPECT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
    client.start();
    EXPECT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
    client.run(peer, VornPeer::Operation::ERASE);
    EXPECT_TRUE(peer.completed()) << peer.lastFailure();
    EXPECT_TRUE(peer.identities().at(0).erased);
    EXPECT_EQ(client.identity()->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
}

INSTANTIATE_TEST_SUITE_P(PeerRun, EraseWriteFailureRestores, ::testing::Values(6, 10),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

}  // namespace
}  // namespace vorn
