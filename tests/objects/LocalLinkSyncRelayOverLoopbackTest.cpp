#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "LocalLinkLoopbackFixture.h"

namespace vorn::test {
namespace {

// The replica pair whose room relays the local-factor synchronisation
// records as well. The second installation, which verifies the link on its
// side, sends the full data set of its objects ("Synchronize##Object") and
// its replica-factor record; the server relays them to the first together
// with the second's result ("COR"); the first applies them and acknowledges
// the replica factor. Once it has the second's result the first sends its
// own replica-factor record and waits for its acknowledgement; the server
// holds its confirmation for the second until that record came and relays
// both with it; the second applies the record and its acknowledgement goes
// back to the first.
class LocalLinkSyncRelayOverLoopback : public LocalLinkTwoInstallations {
protected:
    void SetUp() override {
        LocalLinkTwoInstallations::SetUp();
        scannerFactors.objectLfIds = {"lf-7", "lf-8"};
        scannerFactors.rfRecords = 1;
        scannerFactors.takesRecords = true;
        scannerFactors.rfAckFromAnswer = true;
        factors.takesRecords = true;
        factors.rfRecords = 1;
        factors.rfAckFromAnswer = true;
        room.setScript([this](Side from, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
            keep(from, sent);
            PeerMeetingRoom::Message answer = from == Side::PRIMARY ? firstAnswer(sent, r) : secondAnswer(sent, r);
            hand(from, answer);
            return answer;
        });
    }

    // A side's synchronisation records wait for the other side.
    void keep(Side from, const PeerMeetingRoom::Message& sent) {
        for (const auto& record : sent.records) {
            if (record && record->getObjectType() == EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
                (from == Side::PRIMARY ? forSecond : forFirst).push_back(record);
            }
        }
    }
    // They go with the answer that tells this side the other one's result.
    void hand(Side to, PeerMeetingRoom::Message& answer) {
        auto& waiting = to == Side::PRIMARY ? forFirst : forSecond;
        const bool result = to == Side::PRIMARY ? hasParameter(answer.records, ObjParam::VOMP_R_SECONDARY_STATUS)
                                                : statusIn(answer.records) == std::optional<std::string>("COR");
        if (!result || answer.later || answer.endWith) {
            return;
        }
        const auto replicaFactor = [](const std::shared_ptr<VornCoreActionRecord>& record) {
            return record->getAction() == VornObjectMethod::VOM_SYNCHRONIZE_REPLICA_RF;
        };
        if (to == Side::SECONDARY && std::none_of(waiting.begin(), waiting.end(), replicaFactor)) {
            // The first's confirmation waits for its replica-factor record.
            answer = one(std::make_shared<VornCoreActionRecord>());
            return;
        }
        if (waiting.empty()) {
            return;
        }
        answer.records.insert(answer.records.end(), waiting.begin(), waiting.end());
        (to == Side::PRIMARY ? handedToFirst : handedToSecond) += static_cast<std::int32_t>(waiting.size());
        waiting.clear();
    }

    // The lines of the records of one side's messages (to the room or from it) of this method.
    std::vector<std::vector<std::string>> loggedRecords(Side side, bool toRoom, const std::string& method) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& entry : room.log()) {
            if (entry.side != side || entry.toRoom != toRoom) {
                continue;
            }
            for (const auto& record : entry.records) {
                if (std::find(record.begin(), record.end(), "VoPar##Method=" + method) != record.end()) {
                    out.push_back(record);
                }
            }
        }
        return out;
    }

    PeerMeetingRoom::Records forFirst;
    PeerMeetingRoom::Records forSecond;
    std::int32_t handedToFirst = 0;
    std::int32_t handedToSecond = 0;
};

TEST_F(LocalLinkSyncRelayOverLoopback, TheObjectAndReplicaFactorRecordsCrossAndTheAcknowledgementComesBack) {
    const auto scanned = linkPair();
    ASSERT_TRUE(scanned);

    EXPECT_FALSE(sleeper->hung);
    const std::string spid = side->peer().setup().spid;
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    EXPECT_EQ(scanned->getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER));
    EXPECT_EQ(secondGone, std::nullopt);
    EXPECT_TRUE(firstConfirmed);
    EXPECT_TRUE(secondConfirmed);

    // The second sent the secret record and one record per factor of its data
    // set, and its replica-factor record at the server; all four went to the
    // first, and later the second's acknowledgement.
    EXPECT_EQ(handedToFirst, 5);
    // The first's manager was given them over HTTP as they were sent: the
    // factor ids, the pictures and their hashes byte for byte, the server of
    // the replica factor.
    EXPECT_TRUE(logged(factorLog, "takes Synchronize##Object")) << ::testing::PrintToString(factorLog);
    EXPECT_TRUE(logged(factorLog, "takes Synchronize##Object lf-7 picture"));
    EXPECT_TRUE(logged(factorLog, "takes Synchronize##Object lf-8 picture"));
    EXPECT_TRUE(logged(factorLog, "takes SynchronizeReplica##RF rf0 " + spid));
    // It sent the acknowledgement once, and the server gave it to the second
    // with the first's confirmation, where the second's manager found it.
    const auto acks = loggedRecords(Side::PRIMARY, true, "SynchronizeReplica##RfAck");
    ASSERT_EQ(acks.size(), 1U);
    EXPECT_EQ(acks[0].back(), "LF##Spid=" + spid);
    // With it the first's replica-factor record.
    EXPECT_EQ(handedToSecond, 2);
    EXPECT_EQ(loggedRecords(Side::SECONDARY, false, "SynchronizeReplica##RfAck"), acks);
    EXPECT_TRUE(logged(scannerLog, "checkRfAck " + spid)) << ::testing::PrintToString(scannerLog);
    EXPECT_FALSE(logged(scannerLog, "checkRfAck none"));
    // The first's replica-factor record went to the second with the first's
    // confirmation, the second took it, and its acknowledgement went back to
    // the first, whose manager found it there.
    EXPECT_TRUE(logged(scannerLog, "takes SynchronizeReplica##RF rf0 " + spid));
    const auto secondAcks = loggedRecords(Side::SECONDARY, true, "SynchronizeReplica##RfAck");
    ASSERT_EQ(secondAcks.size(), 1U);
    EXPECT_EQ(secondAcks[0].back(), "LF##Spid=" + spid);
    EXPECT_EQ(loggedRecords(Side::PRIMARY, false, "SynchronizeReplica##RfAck"), secondAcks);
    EXPECT_TRUE(logged(factorLog, "checkRfAck " + spid));
    // Both replicas are confirmed; nothing was withdrawn.
    EXPECT_TRUE(logged(factorLog, "confirmReplicaFactor"));
    EXPECT_TRUE(logged(scannerLog, "confirmReplicaFactor"));
    EXPECT_FALSE(logged(scannerLog, "recallReplicaFactor"));
}

}  // namespace
}  // namespace vorn::test
