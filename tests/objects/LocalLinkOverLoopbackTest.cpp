#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LocalLinkLoopbackFixture.h"

namespace vorn::test {
namespace {


TEST_F(LocalLinkOverLoopback, APrimaryLinkReachesTheSharedSecretStep) {
    link();
    const Bytes secret = shownSecret();
    ASSERT_EQ(secret.size(), 32U);
    EXPECT_EQ(roomId, PeerMeetingRoom::roomIdOf(secret));
    EXPECT_TRUE(room.isOpen(roomId));
    // It waited for the other side, then answered the proof with its own.
    EXPECT_EQ(polls, 2);
    ASSERT_TRUE(proofAnswer);
    EXPECT_EQ(hex(*proofAnswer), hex(digest(secret)));
    // The shared-secret step took the server's answer: a new secret, as neither side held one.
    EXPECT_NE(std::find(factorLog.begin(), factorLog.end(), "initVornEncryption"), factorLog.end())
        << ::testing::PrintToString(factorLog);
    EXPECT_TRUE(factors.replicaSharedSecretSync);
    // The next wait message came from the step after it, and the server's "MET" ended the link.
    ASSERT_EQ(afterSecret.size(), 1U);
    EXPECT_TRUE(side->peer().lastFailure().empty()) << side->peer().lastFailure();
}

TEST_F(LocalLinkOverLoopback, APartyThatNamesTheRoomButProvesAWrongValueEndsTheLinkWithMad) {
    partyProof = [](const Bytes& secret) {
        Bytes wrong = digest(secret);
        wrong[0] ^= 0x01;
        return wrong;
    };
    link();
    const Bytes secret = shownSecret();
    ASSERT_FALSE(secret.empty());
    EXPECT_TRUE(room.isOpen(roomId));
    // No proof answer, no shared secret; the primary told the server why it ended.
    EXPECT_FALSE(proofAnswer);
    EXPECT_EQ(std::find(factorLog.begin(), factorLog.end(), "initVornEncryption"), factorLog.end());
    bool toldMad = false;
    for (const auto& entry : room.log()) {
        if (entry.side == Side::PRIMARY && entry.toRoom) {
            for (const auto& record : entry.records) {
                toldMad = toldMad || std::find(record.begin(), record.end(), "Return_Status=MAD") != record.end();
                EXPECT_EQ(std::find_if(record.begin(), record.end(),
                                       [](const std::string& line) { return line.rfind("VSP##ValuePK", 0) == 0; }),
                          record.end());
            }
        }
    }
    EXPECT_TRUE(toldMad) << "the primary's messages did not carry MAD";
}

TEST_F(LocalLinkOverLoopback, AStrangerScanningTheCodeWithOneFlippedByteFindsNoRoomAndKeepsNothing) {
    strangerScans = true;
    PrimaryThread primary(strangerDone, room);
    primary.thread = std::thread([this] {
        sleeper->primary = std::this_thread::get_id();
        link();
    });
    // The code is shown before the primary first pauses for the other side.
    ASSERT_TRUE(sleeper->awaitPrimaryPause());
    const Bytes secret = shownSecret();
    ASSERT_EQ(secret.size(), 32U);
    VornCoreInput flipped;
    const VornCoreInput& code = io->codes.front();
    flipped.setVuxUrl(code.getVuxUrl());
    flipped.setLocalIndex(code.getLocalIndex());
    flipped.setVersion(code.getVersion());
    for (LocalParameterType p : *code.getLocalParameters()) {
        Bytes value = Base64::decode(p.getParameterValue().value_or(""));
        value[0] ^= 0x01;
        p.setParameterValue(Base64::encode(value));
        flipped.addLocalParameters(p);
    }

    VornCoreLocalServer scanner(0, {}, VornInputType::VORN_INP_TYPE_QR_CODE);
    auto sender = std::make_shared<VornSenderHttp>(server.r3Url(false), std::make_shared<HttpClient>());
    const VornCoreResult scanned = scanner.procesLocalRequest(flipped, VornCoreEnv(scannerStore, scannerIo), sender);
    strangerDone = true;
    room.leave(Side::SECONDARY);
    primary.thread.join();

    EXPECT_FALSE(sleeper->hung);
    EXPECT_EQ(scanned.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER));
    // Its proof named a room nobody opened, the server answered "UMR".
    Bytes flippedSecret = secret;
    flippedSecret[0] ^= 0x01;
    ASSERT_EQ(entrantRooms.size(), 1U);
    EXPECT_EQ(entrantRooms[0], PeerMeetingRoom::roomIdOf(flippedSecret));
    EXPECT_NE(entrantRooms[0], roomId);
    EXPECT_FALSE(room.isOpen(entrantRooms[0]));
    bool answeredUmr = false;
    for (const auto& entry : room.log()) {
        if (entry.side == Side::SECONDARY && !entry.toRoom) {
            for (const auto& record : entry.records) {
                answeredUmr = answeredUmr || std::find(record.begin(), record.end(), "Return_Status=UMR") != record.end();
            }
        }
    }
    EXPECT_TRUE(answeredUmr);
    // The identity the server made for it was withdrawn, and it holds no shared secret.
    for (const std::shared_ptr<VornCoreIdRecord>& record : scannerStore->getMemory()) {
        EXPECT_EQ(record->getIdStatus(), IdRecordStatusType::ID_RECORD_STATUS_TMP_REMOVED);
    }
    EXPECT_FALSE(scannerFactors.secret);
    // The primary's room stays open for the real pair.
    EXPECT_TRUE(room.isOpen(roomId));
}

TEST_F(LocalLinkTwoInstallations, BothRunsEndOkAndTheSecondHoldsTheReplicaWithTheSameSharedSecret) {
    const auto scanned = linkPair();
    ASSERT_TRUE(scanned);

    EXPECT_FALSE(sleeper->hung);
    const std::string spid = side->peer().setup().spid;
    // Both runs ended well: the first back to the caller with its key, the link's server rounds all answered.
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    EXPECT_TRUE(result.getAuthKey());
    EXPECT_EQ(secondGone, std::nullopt);
    EXPECT_TRUE(firstConfirmed);
    EXPECT_TRUE(secondConfirmed);
    // The answer to the second one's proof waited for the first one's proof value.
    EXPECT_EQ(heldAnswers, 1);
    EXPECT_EQ(firstProof, OptBytes(digest(shownSecret())));
    // The first installation: the replica server recorded, the replica confirmed.
    EXPECT_TRUE(logged(factorLog, "setReplicaVuxSpid " + spid + " LocalReplicaSecondarVorn")) << ::testing::PrintToString(factorLog);
    EXPECT_TRUE(logged(factorLog, "confirmReplicaFactor"));
    // The second: the link done, the identity at the server, the same shared secret and id.
    EXPECT_EQ(scanned->getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER));
    EXPECT_EQ(scannerFactors.secret, factors.secret);
    EXPECT_EQ(scannerFactors.secretId, 9);
    EXPECT_TRUE(logged(scannerLog, "setReplicaVuxSpid " + spid + " LocalReplicaPrimaryVorn")) << ::testing::PrintToString(scannerLog);
    EXPECT_TRUE(logged(scannerLog, "confirmReplicaFactor"));
    EXPECT_FALSE(logged(scannerLog, "recallReplicaFactor"));
    bool identity = false;
    for (const std::shared_ptr<VornCoreIdRecord>& record : scannerStore->getMemory()) {
        identity = identity || (VornCoreChars::toUtf8(record->getSpid()) == std::optional<std::string>(spid) &&
                                record->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON);
    }
    EXPECT_TRUE(identity);
    EXPECT_EQ(side->peer().identities().size(), 2U);

    // After saving and reloading, each identity file holds the replica server,
    // the installation's role and the confirmed replica factor; the second one
    // also the identity at the server and the shared secret.
    test::SavedIdentityFile firstFile(*store);
    EXPECT_EQ(VornCoreChars::toUtf8(firstFile.memory().getReplicaVuxSpid()), std::optional<std::string>(spid));
    EXPECT_EQ(firstFile.memory().getReplicaType(), ReplicaType::REPLICA_TYPE_LOCAL_SECONDARY_VORN);
    EXPECT_EQ(firstFile.replicaReference(spid), "confirmed");
    test::SavedIdentityFile secondFile(*scannerStore);
    EXPECT_EQ(VornCoreChars::toUtf8(secondFile.memory().getReplicaVuxSpid()), std::optional<std::string>(spid));
    EXPECT_EQ(secondFile.memory().getReplicaType(), ReplicaType::REPLICA_TYPE_LOCAL_PRIMARY_VORN);
    EXPECT_EQ(secondFile.replicaReference(spid), "confirmed");
    EXPECT_EQ(secondFile.memory().getVornSharedSecret(), factors.secret);
    EXPECT_EQ(secondFile.memory().getVornSharedSecretId(), 9);
    bool stored = false;
    for (const std::shared_ptr<VornCoreIdRecord>& record : secondFile.store().getMemory()) {
        stored = stored || (VornCoreChars::toUtf8(record->getSpid()) == std::optional<std::string>(spid) &&
                            record->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON &&
                            record->getVuxUrl() == std::optional<std::string>(server.r3Url(false)));
    }
    EXPECT_TRUE(stored);
}

TEST_F(LocalLinkTwoInstallations, ARecallFromAnotherThreadWakesTheWaitAndEndsBothRuns) {
    holdFirst = true;
    scannerIo->recallWakes = true;
    PrimaryThread first(strangerDone, room);
    startFirst(first);
    ASSERT_TRUE(sleeper->awaitPrimaryPause());
    const VornCoreInput code = io->codes.front();
    VornCoreResult scanned;
    bool parkedInTime = false;
    {
        Joined second([&] { scanned = scan(code); });
        Joined recall([&] {
            // Once the second installation waits for the room's confirmation, its
            // next pause is one only a wake-up ends; the user recalls during it.
            for (std::int32_t round = 0; secondWaits < 2 && round < 100 && !sleeper->hung; ++round) {
                room.waitForChange(room.changes(), 100);
            }
            sleeper->secondaryParks = true;
            parkedInTime = sleeper->awaitSecondaryParked();
            scannerIo->recallNow();
        });
        recall.join();
        second.join();
    }
    first.thread.join();

    EXPECT_TRUE(parkedInTime);
    EXPECT_FALSE(sleeper->hung);
    // The recall ended the pause it fell in.
    EXPECT_EQ(sleeper->secondaryWoken, 1);
    EXPECT_GE(secondWaits, 2);
    EXPECT_FALSE(secondConfirmed);
    EXPECT_FALSE(firstConfirmed);
    // The second installation told the server it was recalled; the server relayed it to the first one.
    EXPECT_EQ(secondGone, std::optional<std::string>("NAU"));
    // The first installation heard it and ended without polling on; its run went back to its caller.
    std::int32_t relayed = 0;
    bool lastHeardIt = false;
    for (const auto& entry : room.log()) {
        if (entry.side != Side::PRIMARY) {
            continue;
        }
        bool nau = false;
        for (const auto& record : entry.records) {
            nau = nau || std::find(record.begin(), record.end(), "Return_SecondaryStatus=NAU") != record.end();
        }
        relayed += nau ? 1 : 0;
        lastHeardIt = !entry.toRoom && nau;
    }
    EXPECT_TRUE(lastHeardIt);
    EXPECT_GE(relayed, 1);
    EXPECT_LE(relayed, 2);
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    EXPECT_EQ(scanned.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER));
    // The second installation's replica factor was withdrawn, and nothing of it is confirmed in its file.
    EXPECT_TRUE(logged(scannerLog, "recallReplicaFactor")) << ::testing::PrintToString(scannerLog);
    EXPECT_TRUE(logged(scannerLog, "cleanTmpReplicaFactor"));
    // The shared secret the server relayed was not kept.
    EXPECT_FALSE(scannerFactors.secret);
    EXPECT_FALSE(logged(scannerLog, "confirmReplicaFactor"));
    EXPECT_FALSE(logged(factorLog, "confirmReplicaFactor"));
    const std::string spid = side->peer().setup().spid;
    EXPECT_NE(test::SavedIdentityFile(*scannerStore).replicaReference(spid), "confirmed");
    EXPECT_NE(test::SavedIdentityFile(*store).replicaReference(spid), "confirmed");
    // Nor does it keep the identity the server made for it in place of the
    // link's first step, in memory or in its file; the first keeps its own.
    EXPECT_FALSE(holdsIdentity(*scannerStore, spid));
    EXPECT_FALSE(holdsIdentity(test::SavedIdentityFile(*scannerStore).store(), spid));
    EXPECT_GE(scannerIo->providersRemoved, 1);
    EXPECT_TRUE(holdsIdentity(*store, spid));
}

}  // namespace
}  // namespace vorn::test
