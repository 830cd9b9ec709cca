#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PeerMeetingRoom.h"
#include "RefPeerProtocolSide.h"
#include "RefReplicaRelay.h"
#include "core/records/VornCoreActionRecord.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {
namespace {

using ObjParam = VornObjectParameter;

const Bytes FIRST{1, 1, 1};
const Bytes SECOND{2, 2, 2};

// A secondary exchange's reply of this identity carrying these records.
VornPeer::Round reply(const Bytes& uid, const PeerMeetingRoom::Records& records) {
    VornPeer::Round round;
    round.kind = VornPeer::Round::Kind::SECONDARY_REPLY;
    round.uid = uid;
    round.parameters = PeerMeetingRoom::parametersOf(records);
    return round;
}

std::shared_ptr<VornCoreActionRecord> record(EOPTypeName type, VornObjectMethod method, const std::string& id) {
    auto r = std::make_shared<VornCoreActionRecord>();
    r->setObjectType(type);
    r->setAction(method);
    r->addActionParameter(ObjParam::VOMP_SYNC_EVENT_ID, id);
    return r;
}

std::shared_ptr<VornCoreActionRecord> factorRecord(const std::string& id) {
    return record(EOPTypeName(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO), VornObjectMethod::VOM_SYNCHRONIZE_NEW_RF,
                  id);
}

// The event ids of the records these parameters make.
std::vector<std::string> events(const std::vector<PeerParameter>& parameters) {
    std::vector<std::string> out;
    for (const auto& r : PeerMeetingRoom::recordsOf(parameters)) {
        if (r->isActionParameter(ObjParam::VOMP_SYNC_EVENT_ID)) {
            out.push_back(r->getStringActionParameter(ObjParam::VOMP_SYNC_EVENT_ID).value_or(""));
        }
    }
    return out;
}

class RefReplicaRelayTest : public ::testing::Test {
protected:
    std::shared_ptr<RefPeerProtocolSide> side = std::make_shared<RefPeerProtocolSide>();
    RefReplicaRelay relay{side};
};

// What one installation sends its replica server reaches each other
// identity of the user with its next open, once, after the records the
// server's final acknowledgement carries anyway; never the sender.
TEST_F(RefReplicaRelayTest, TheRecordsOfOneInstallationReachTheOthersNextOpenOnce) {
    side->peer().setup().nameReplicaFactorReference();
    const std::vector<PeerParameter> own = side->peer().setup().aokParameters;
    const auto answer = relay.round(reply(FIRST, {factorRecord("e1"), factorRecord("e2")}));
    ASSERT_TRUE(answer);
    // The sender is told they were taken ("OK"): its sending step needs a status.
    const auto told = PeerMeetingRoom::recordsOf(answer->parameters);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(std::string(told[0]->getExtObjectStatus(ObjParam::VOMP_R_STATUS).getValue()), "OK");

    EXPECT_TRUE(relay.forOpen(FIRST).empty());
    const auto handed = relay.forOpen(SECOND);
    EXPECT_EQ(events(handed), (std::vector<std::string>{"e1", "e2"}));
    // Positioned after the server's own: with them they make three records.
    std::vector<PeerParameter> all = own;
    all.insert(all.end(), handed.begin(), handed.end());
    EXPECT_EQ(PeerMeetingRoom::recordsOf(all).size(), 3u);
    EXPECT_TRUE(relay.forOpen(SECOND).empty());
}

// Exchanges of no synchronisation record are the peer's own; a new server's
// home map is answered with a map of the server's.
TEST_F(RefReplicaRelayTest, OtherExchangesAreThePeersAndAHomeMapIsAnswered) {
    const auto browser = record(EOPTypeName(EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL),
                                VornObjectMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL, "b1");
    EXPECT_FALSE(relay.round(reply(FIRST, {browser})));
    VornPeer::Round wait = reply(FIRST, {factorRecord("e1")});
    wait.kind = VornPeer::Round::Kind::SECONDARY_WAIT;
    EXPECT_FALSE(relay.round(wait));
    EXPECT_TRUE(relay.forOpen(SECOND).empty());

    const auto map = relay.round(reply(FIRST, {record(EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT),
                                                      VornObjectMethod::VOM_SYNCHRONIZE_GET_VORN_MAP, "m1")}));
    ASSERT_TRUE(map);
    const auto records = PeerMeetingRoom::recordsOf(map->parameters);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0]->isActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_VORN_ID));
    EXPECT_TRUE(records[0]->isActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_REPLICA_VID));
    EXPECT_TRUE(records[0]->isActionParameter(ObjParam::VOMP_SYNC_VORN_MAP_SIGNATURE));
    EXPECT_EQ(std::string(records[0]->getExtObjectStatus(ObjParam::VOMP_R_STATUS).getValue()), "OK");
}

}  // namespace
}  // namespace vorn
