#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../platform/TempDirectory.h"
#include "FileInstallation.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "vocabulary/errors/NetworkOperationException.h"

namespace vorn {
namespace {

using test::FileInstallation;
using test::WiredTest;
using test::opened;
namespace fs = std::filesystem;

constexpr std::int32_t REFERENCE_ID = test::REPLICA_REFERENCE_ID;
constexpr std::int32_t NONE = VornLocalFactorMain::NOT_FOUND;

// Where a run is cut, as a killed process would be: before or after a store
// file is renamed into place, or at a request, before the server took it or
// after it answered (the answer then never arrives).
struct Cut {
    enum class Kind { STORE_BEFORE, STORE_AFTER, REQUEST_BEFORE, REQUEST_AFTER };
    Kind kind;
    std::string what;  // the file or the request's part
};

std::string partOf(const KELMARrequest& request) {
    if (request.getIe1R()) {
        return "Ie1R";
    }
    if (request.getIe2R()) {
        return "Ie2R";
    }
    if (request.getRi1R()) {
        return "Ri1R";
    }
    if (request.getRi2R()) {
        return "Ri2R";
    }
    return "other";
}

// Counts the points where a run can be cut; at the chosen one it keeps a
// copy of the store's directory as the killed process leaves it, and from
// then on the run reaches neither the server nor the files that count.
class Cutter {
public:
    explicit Cutter(std::string directory) : directory_(std::move(directory)) {}

    std::optional<std::int32_t> cutAt;
    std::vector<Cut> seen;
    std::optional<Cut> made;
    bool dead() const { return made.has_value(); }

    // True when this point is the cut: the copy is then made.
    bool point(Cut::Kind kind, const std::string& what) {
        if (dead()) {
            return false;
        }
        seen.push_back({kind, what});
        if (!cutAt || static_cast<std::int32_t>(seen.size()) - 1 != *cutAt) {
            return false;
        }
        made = seen.back();
        left.emplace();
        for (const auto& entry : fs::directory_iterator(directory_)) {
            fs::copy_file(entry.path(), left->sub(entry.path().filename().string()));
        }
        return true;
    }
    // The directory the killed process left.
    std::optional<test::TempDirectory> left;

private:
    std::string directory_;
};

std::shared_ptr<FileSystem> cuttingFileSystem(Cutter& cutter) {
    return std::make_shared<test::RenameWatchingFileSystem>([&cutter](bool renamed, const std::string& name) {
        cutter.point(renamed ? Cut::Kind::STORE_AFTER : Cut::Kind::STORE_BEFORE, name);
    });
}

class CuttingSender : public VornPeerSender {
public:
    CuttingSender(VornPeer& peer, Cutter& cutter) : VornPeerSender(peer), cutter_(cutter) {}
    std::shared_ptr<KELMARresponse> transportXML(const KELMARrequest& request) override {
        if (cutter_.dead() || cutter_.point(Cut::Kind::REQUEST_BEFORE, partOf(request))) {
            throw NetworkOperationException(std::string("killed"));
        }
        auto answer = VornPeerSender::transportXML(request);
        if (cutter_.point(Cut::Kind::REQUEST_AFTER, partOf(request))) {
            throw NetworkOperationException(std::string("killed"));
        }
        return answer;
    }

private:
    Cutter& cutter_;
};

// --- a re-init that reached its second step revokes the replica factor

struct FailedReinit {
    const char* name;
    std::function<void(PeerSetup&)> damage;
};

class ReinitRevokesReplicaFactor : public WiredTest, public ::testing::WithParamInterface<FailedReinit> {};

TEST_P(ReinitRevokesReplicaFactor, TheNextOpenProvesTheRevokedFormAndTheIdentityStays) {
    test::TempDirectory directory;
    FileInstallation client(directory.path());
    VornPeer peer(currentServer());
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::INIT), peer));
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
    const Bytes uid = *client.identity()->getUid();
    ASSERT_NE(client.replicaReference(), nullptr);
    ASSERT_EQ(client.replicaReference()->getReferenceId(), REFERENCE_ID);

    GetParam().damage(peer.setup());
    client.run(peer, VornPeer::Operation::REINIT);
    EXPECT_TRUE(peer.identities().at(0).revokedReplica);
    // The identity stays as it was; its replica factor is kept in the revoked form, on file too.
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a new start" : "in the same process");
        if (restarted) {
            client.start();
        }
        ASSERT_NE(client.identity(), nullptr);
        EXPECT_EQ(client.identity()->getUid(), OptBytes(uid));
        EXPECT_EQ(client.identity()->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_ON);
        const auto reference = client.replicaReference();
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->getReferenceId(), NONE);
        EXPECT_EQ(reference->getRevokedRfId(), REFERENCE_ID);
        EXPECT_FALSE(reference->getReferenceAuthValue());
    }

    peer.setup() = currentServer();
    EXPECT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
    // A renewal afterwards makes a live replica factor again.
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::REINIT), peer));
    ASSERT_NE(client.replicaReference(), nullptr);
    EXPECT_EQ(client.replicaReference()->getReferenceId(), REFERENCE_ID);
    EXPECT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
}

INSTANTIATE_TEST_SUITE_P(
    PeerRun, ReinitRevokesReplicaFactor,
    ::testing::Values(FailedReinit{"DamagedSecondMessage", [](PeerSetup& s) { s.tamper = {PeerSetup::Tamper::II2_SY}; }},
                      FailedReinit{"SecondReplyRefused",
                                   [](PeerSetup& s) { s.tamper = {PeerSetup::Tamper::CLIENT_VECTOR}; }},
                      FailedReinit{"NotConfirmed", [](PeerSetup& s) { s.ri3Status = "KO"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WiredTest, AfterAFailedReinitThePeerRefusesTheLiveReplicaFactor) {
    // What an installation that kept its factor would send.
    test::TempDirectory directory;
    FileInstallation client(directory.path());
    VornPeer peer(currentServer());
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::INIT), peer));
    const OptBytes value = client.replicaReference()->getReferenceAuthValue();
    peer.setup().tamper = {PeerSetup::Tamper::II2_SY};
    client.run(peer, VornPeer::Operation::REINIT);
    const auto kept = client.replicaReference();
    ASSERT_NE(kept, nullptr);
    kept->setReferenceId(REFERENCE_ID);
    kept->setReferenceAuthValue(value);
    kept->setRevokedRfId(NONE);
    peer.setup() = currentServer();
    const VornCoreResult open = client.run(peer, VornPeer::Operation::OPEN);
    EXPECT_FALSE(peer.completed());
    EXPECT_EQ(peer.lastFailure(), "a vector MAC of the open reply does not hold");
    EXPECT_FALSE(open.getAuthKey());
}

// --- an erase cut at every request and every store write

class EraseSavedBeforeReply : public WiredTest, public ::testing::WithParamInterface<std::int32_t> {};

std::string describe(const Cut& cut) {
    switch (cut.kind) {
        case Cut::Kind::STORE_BEFORE:
            return "before " + cut.what + " is written";
        case Cut::Kind::STORE_AFTER:
            return "after " + cut.what + " is written";
        case Cut::Kind::REQUEST_BEFORE:
            return "before the server takes " + cut.what;
        case Cut::Kind::REQUEST_AFTER:
            return "after the server took " + cut.what;
    }
    return "?";
}

TEST_P(EraseSavedBeforeReply, AtEveryCutTheNextStartAndTheServerAgree) {
    const std::int32_t version = GetParam();
    std::int32_t cuts = 0;
    std::int32_t window = 0;  // cuts between the erase's write and the server's taking of the last reply
    std::vector<std::string> requestsCut;
    for (std::int32_t at = 0;; ++at) {
        test::TempDirectory directory;
        Cutter cutter(directory.path());
        FileInstallation client(directory.path());
        VornPeer peer(currentServer(version));
        ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::INIT), peer));
        ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));

        client.start(cuttingFileSystem(cutter));
        cutter.cutAt = at;
        client.run(peer, VornPeer::Operation::ERASE, std::make_shared<CuttingSender>(peer, cutter));
        if (!cutter.dead()) {
            // Past the last point: the erase went through whole.
            ASSERT_TRUE(peer.completed()) << peer.lastFailure();
            EXPECT_TRUE(peer.identities().at(0).erased);
            EXPECT_EQ(client.identity()->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
            break;
        }
        ++cuts;
        const Cut cut = *cutter.made;
        SCOPED_TRACE(describe(cut));
        if (cut.kind == Cut::Kind::REQUEST_BEFORE || cut.kind == Cut::Kind::REQUEST_AFTER) {
            requestsCut.push_back(describe(cut));
        }
        const bool serverHolds = !peer.identities().at(0).erased;

        // The next start reads what the killed process left.
        FileInstallation next(cutter.left->path());
        ASSERT_NE(next.identity(), nullptr);
        const bool clientHolds = next.identity()->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON;
        peer.setup() = currentServer(version);
        // Between the erase's own write and the server taking the last reply.
        const bool pastFirstReply = std::any_of(cutter.seen.begin(), cutter.seen.end(), [](const Cut& c) {
            return c.kind == Cut::Kind::REQUEST_AFTER && c.what == "Ie1R";
        });
        const bool lastReplyTaken = std::any_of(cutter.seen.begin(), cutter.seen.end(), [](const Cut& c) {
            return c.kind == Cut::Kind::REQUEST_AFTER && c.what == "Ie2R";
        });
        if (pastFirstReply && !lastReplyTaken && !clientHolds) {
            // The one window left: the erase is on file and the server never
            // heard the last reply. The identity is gone here; a new init
            // gets the user going again.
            EXPECT_TRUE(serverHolds);
            ++window;
            EXPECT_FALSE(clientHolds);
            EXPECT_TRUE(opened(next.run(peer, VornPeer::Operation::INIT), peer));
            EXPECT_TRUE(opened(next.run(peer, VornPeer::Operation::OPEN), peer));
            continue;
        }
        EXPECT_EQ(clientHolds, serverHolds);
        if (clientHolds && serverHolds) {
            // Still in use at both: it opens, and a new erase goes through.
            EXPECT_TRUE(opened(next.run(peer, VornPeer::Operation::OPEN), peer));
            next.run(peer, VornPeer::Operation::ERASE);
            EXPECT_TRUE(peer.completed()) << peer.lastFailure();
            EXPECT_EQ(next.identity()->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_REMOVED);
        } else if (!clientHolds && !serverHolds) {
            // Gone at both: the provider enrols the user anew.
            EXPECT_TRUE(opened(next.run(peer, VornPeer::Operation::INIT), peer));
        }
    }
    // Every request of the erase and every write of its store was cut, before and after.
    EXPECT_EQ(requestsCut, (std::vector<std::string>{"before the server takes other", "after the server took other",
                                                     "before the server takes Ie1R", "after the server took Ie1R",
                                                     "before the server takes Ie2R", "after the server took Ie2R"}));
    EXPECT_GT(cuts, static_cast<std::int32_t>(requestsCut.size()));
    // After the main file is written: before the copy, after it, and before the reply leaves.
    EXPECT_EQ(window, 4);
}

INSTANTIATE_TEST_SUITE_P(PeerRun, EraseSavedBeforeReply, ::testing::Values(5, 6, 10),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

// --- opens the client must refuse itself

TEST_F(WiredTest, AnIdentityThatIsNotOnAnswersTheOpenWithLiAndDoesNotLogIn) {
    for (const IdRecordStatusType status :
         {IdRecordStatusType(IdRecordStatusType::ID_RECORD_STATUS_COPY_DETECTED),
          IdRecordStatusType(IdRecordStatusType::ID_RECORD_STATUS_LF_ATTACKER_DETECTED),
          IdRecordStatusType(IdRecordStatusType::ID_RECORD_STATUS_OFF)}) {
        SCOPED_TRACE(status.name());
        test::TempDirectory directory;
        FileInstallation client(directory.path());
        VornPeer peer(currentServer());
        ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::INIT), peer));
        client.identity()->setIdStatus(status);
        const VornCoreResult open = client.run(peer, VornPeer::Operation::OPEN);
        EXPECT_EQ(peer.clientStatus(), std::optional<std::string>("LI"));
        EXPECT_FALSE(peer.completed());
        EXPECT_FALSE(open.getAuthKey());
        EXPECT_NE(open.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    }
}

TEST_F(WiredTest, AnIdentityPastItsValidityAnswersAGenerationFiveOpenWithUi) {
    test::TempDirectory directory;
    FileInstallation client(directory.path());
    PeerSetup setup;
    setup.outVersion = 5;
    VornPeer peer(setup);
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::INIT), peer));
    ASSERT_TRUE(opened(client.run(peer, VornPeer::Operation::OPEN), peer));
    client.identity()->getSecurityProfile()->setValidityTime(1);  // long past
    const VornCoreResult open = client.run(peer, VornPeer::Operation::OPEN);
    EXPECT_EQ(peer.clientStatus(), std::optional<std::string>("UI"));
    EXPECT_FALSE(peer.completed());
    EXPECT_FALSE(open.getAuthKey());
}

}  // namespace
}  // namespace vorn
