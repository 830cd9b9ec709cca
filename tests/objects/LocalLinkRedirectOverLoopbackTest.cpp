#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LocalLinkLoopbackFixture.h"
#include "objects/link/VornCoreLocalLinkRules.h"

namespace vorn::test {
namespace {

using Rules = VornCoreLocalLinkRules;

constexpr const char* kHomeSpid = "home.example";

bool carries(const PeerMeetingRoom::Logged& entry, const std::string& line) {
    return std::any_of(entry.records.begin(), entry.records.end(), [&](const std::vector<std::string>& record) {
        return std::find(record.begin(), record.end(), line) != record.end();
    });
}

bool carriesPrefix(const PeerMeetingRoom::Logged& entry, const std::string& prefix) {
    return std::any_of(entry.records.begin(), entry.records.end(), [&](const std::vector<std::string>& record) {
        return std::any_of(record.begin(), record.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    });
}

// The primary installation's link over the loopback server, which sends it,
// once the other installation proved the secret, to the user's replica home:
// a second reference server with a peer and a meeting room of its own, where
// the user's identity is known too. The primary's pauses are only recorded.
class LocalLinkRedirectOverLoopback : public LocalLinkOverLoopback {
protected:
    void SetUp() override {
        LocalLinkOverLoopback::SetUp();
        homeSide->peer().setup().spid = kHomeSpid;
        homeSide->peer().setRoundHook(home.hook());
        home.setScript([this](Side, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
            return homeAnswer(sent, r);
        });
        homeServer.start();
        room.setScript([this](Side from, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
            if (from == Side::PRIMARY && hasParameter(sent.records, ObjParam::VOMP_VSP_VALUE_PK) && !redirected) {
                proofAnswer = sent.records.front()->getByteActionParameter(ObjParam::VOMP_VSP_VALUE_PK);
                redirected = true;
                pausesAtRedirect = sleeper->requests().size();
                PeerMeetingRoom::Message answer;
                answer.records.push_back(PeerMeetingRoom::redirect(kHomeSpid, homeServer.r3Url(false)));
                return answer;
            }
            if (from == Side::PRIMARY && redirected) {
                afterRedirect.push_back(sent.records);
                PeerMeetingRoom::Message answer;
                answer.records.push_back(std::make_shared<VornCoreActionRecord>());
                return answer;
            }
            return from == Side::PRIMARY ? primaryAnswer(sent, r) : entrantAnswer(sent, r);
        });
    }
    void TearDown() override {
        homeServer.stop();
        LocalLinkOverLoopback::TearDown();
    }

    // The user's identity at the home instance, then the link at the first one.
    void linkRedirected() {
        runAt(homeServer, *homeSide, RefProtocolSide::Run::INIT);
        ASSERT_TRUE(homeSide->peer().completed()) << homeSide->peer().lastFailure();
        // The home instance is asked by the client's nested run, without a launch of its own.
        homeSide->peer().setup().bindingKey.reset();
        link();
    }

    // The home instance: the link's profile for each opening, the room's answer to each proof.
    PeerMeetingRoom::Message homeAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        PeerMeetingRoom::Message answer;
        pausesBeforeHome.push_back(static_cast<std::int64_t>(sleeper->requests().size() - pausesAtRedirect));
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(ObjParam::VOMP_MEETING_ROOM_ID)) {
                const Bytes id = Base64::decode(record->getStringActionParameter(ObjParam::VOMP_MEETING_ROOM_ID).value_or(""));
                homeRooms.push_back(id);
                const Bytes secret = shownSecret();
                if (otherArrivesAtPoll == static_cast<std::int32_t>(homeRooms.size())) {
                    // The other installation, sent here too, opens the room with its proof value.
                    r.open(PeerMeetingRoom::roomIdOf(secret), digest(digest(secret)));
                }
                if (!r.isOpen(id)) {
                    answer.records.push_back(PeerMeetingRoom::status("UMR"));
                    return answer;
                }
                const auto entered =
                    r.enterClaiming(id, record->getByteActionParameter(ObjParam::VOMP_VSP_VALUE_K).value_or(Bytes()));
                answer.records.push_back(PeerMeetingRoom::status(entered.status));
                answer.verdicts["VPO/LocalLinkPK"] = entered.linkPK.value_or(false) && !homeRefusesProof;
                answer.verdictValues["VPO/LocalLinkPK"] = digest(secret);
                return answer;
            }
        }
        answer.records.push_back(linkProfile());
        return answer;
    }

    // The pauses the primary asked for from the redirection on.
    std::vector<std::int64_t> pausesSinceRedirect() const {
        const auto all = sleeper->requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(pausesAtRedirect, all.size())), all.end()};
    }

    // What reached the home instance: openings, the status answered to each
    // proof, and ends of the link ("End##LL").
    struct HomeTally {
        std::int32_t openings = 0;
        std::vector<std::string> answers;
        std::int32_t ends = 0;
    };
    HomeTally homeTally() const {
        HomeTally tally;
        bool proof = false;
        for (const auto& entry : home.log()) {
            EXPECT_EQ(entry.side, Side::SECONDARY);
            if (entry.toRoom) {
                proof = carriesPrefix(entry, "MeetingRoom##Id=");
                tally.openings += proof || carries(entry, "VoPar##Method=End##LL") ? 0 : 1;
                tally.ends += carries(entry, "VoPar##Method=End##LL") ? 1 : 0;
            } else if (proof) {
                for (const auto& record : entry.records) {
                    for (const auto& line : record) {
                        if (line.rfind("Return_Status=", 0) == 0) {
                            tally.answers.push_back(line.substr(14));
                        }
                    }
                }
            }
        }
        return tally;
    }
    // The pauses before each message of `polls` polls: the opening and the proof of poll n follow n pauses.
    static std::vector<std::int64_t> pausedPolls(std::int64_t polls) {
        std::vector<std::int64_t> out;
        for (std::int64_t poll = 1; poll <= polls; ++poll) {
            out.insert(out.end(), {poll, poll});
        }
        return out;
    }

    PeerMeetingRoom home;
    std::shared_ptr<RefPeerProtocolSide> homeSide = std::make_shared<RefPeerProtocolSide>();
    RefServer homeServer{RefServerOptions{}, homeSide};
    std::vector<Bytes> homeRooms;
    // The home poll at which the other installation has opened the room there; 0: never.
    std::int32_t otherArrivesAtPoll = 0;
    // The home instance's verdict on the primary's proof is a refusal.
    bool homeRefusesProof = false;
    bool redirected = false;
    std::size_t pausesAtRedirect = 0;
    // For each message at the home instance, the pauses since the redirection.
    std::vector<std::int64_t> pausesBeforeHome;
    std::vector<PeerMeetingRoom::Records> afterRedirect;
};

TEST_F(LocalLinkRedirectOverLoopback, ARoomThatStaysUnknownAtTheHomeInstanceEndsTheLinkWithMetAfterElevenPolls) {
    linkRedirected();
    ASSERT_TRUE(redirected);
    const Bytes secret = shownSecret();
    ASSERT_EQ(secret.size(), 32U);
    EXPECT_EQ(proofAnswer, OptBytes(digest(secret)));
    EXPECT_TRUE(logged(factorLog, "changeMyHomeVux " + std::string(kHomeSpid))) << ::testing::PrintToString(factorLog);

    // One poll and ten more, all at the home instance: each an opening and
    // the proof for the room of the shown secret, which stays unknown there.
    const HomeTally tally = homeTally();
    EXPECT_EQ(tally.openings, 11);
    EXPECT_EQ(tally.answers, std::vector<std::string>(11, "UMR"));
    EXPECT_EQ(tally.ends, 0);
    ASSERT_EQ(homeRooms.size(), 11U);
    for (const Bytes& id : homeRooms) {
        EXPECT_EQ(id, PeerMeetingRoom::roomIdOf(secret));
    }
    EXPECT_TRUE(homeSide->peer().lastFailure().empty()) << homeSide->peer().lastFailure();
    // None of them went to the first instance.
    for (const auto& entry : room.log()) {
        EXPECT_EQ(entry.side, Side::PRIMARY);
    }

    // A pause of a second before each poll, none between its opening and its proof.
    EXPECT_EQ(pausesBeforeHome, pausedPolls(11));
    const auto pauses = pausesSinceRedirect();
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), Rules::HOME_POLL_PAUSE_MILLIS), 11)
        << ::testing::PrintToString(pauses);

    // The first instance heard the time-out in the next wait message, and the link ended there.
    ASSERT_EQ(afterRedirect.size(), 1U);
    EXPECT_EQ(statusIn(afterRedirect.front()), std::optional<std::string>("MET"));
    EXPECT_TRUE(side->peer().lastFailure().empty()) << side->peer().lastFailure();
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    // A link that timed out keeps no replica: nothing recorded or confirmed, the pending factor dropped.
    EXPECT_TRUE(logged(factorLog, "cleanTmpReplicaFactor")) << ::testing::PrintToString(factorLog);
    EXPECT_FALSE(logged(factorLog, "confirmReplicaFactor"));
    EXPECT_FALSE(std::any_of(factorLog.begin(), factorLog.end(),
                             [](const std::string& line) { return line.rfind("setReplicaVuxSpid", 0) == 0; }));
}

TEST_F(LocalLinkRedirectOverLoopback, TheLinkGoesOnAtTheHomeInstanceOnceTheOtherInstallationOpenedTheRoomThere) {
    otherArrivesAtPoll = 4;
    linkRedirected();
    ASSERT_TRUE(redirected);
    const Bytes secret = shownSecret();
    ASSERT_EQ(secret.size(), 32U);

    // Three polls found no room; the fourth entered it with the proof, which
    // the home instance accepted (a refused one would end with "End##LL"), and no poll followed.
    const HomeTally tally = homeTally();
    EXPECT_EQ(tally.openings, 4);
    EXPECT_EQ(tally.answers, (std::vector<std::string>{"UMR", "UMR", "UMR", "OK"}));
    EXPECT_EQ(tally.ends, 0);
    ASSERT_EQ(homeRooms.size(), 4U);
    EXPECT_EQ(homeRooms.back(), PeerMeetingRoom::roomIdOf(secret));
    EXPECT_TRUE(homeSide->peer().lastFailure().empty()) << homeSide->peer().lastFailure();
    EXPECT_EQ(pausesBeforeHome, pausedPolls(4));
    const auto pauses = pausesSinceRedirect();
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), Rules::HOME_POLL_PAUSE_MILLIS), 4)
        << ::testing::PrintToString(pauses);

    // The link succeeded at the home instance: the replica recorded there as
    // the user's home (a global replica) and the replica factor confirmed.
    EXPECT_TRUE(logged(factorLog, "setReplicaVuxSpid " + std::string(kHomeSpid) + " GlobalReplica"))
        << ::testing::PrintToString(factorLog);
    EXPECT_TRUE(logged(factorLog, "confirmReplicaFactor"));
    EXPECT_FALSE(logged(factorLog, "cleanTmpReplicaFactor"));
    // The first instance heard "OK" in the next wait message, and the run went back to its caller.
    ASSERT_EQ(afterRedirect.size(), 1U);
    EXPECT_EQ(statusIn(afterRedirect.front()), std::optional<std::string>("OK"));
    EXPECT_TRUE(side->peer().lastFailure().empty()) << side->peer().lastFailure();
    EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    EXPECT_TRUE(result.getAuthKey());
}

TEST_F(LocalLinkRedirectOverLoopback, AProofTheHomeInstanceRefusesEndsTheLinkAsAFailureAtTheFirstInstance) {
    otherArrivesAtPoll = 2;
    homeRefusesProof = true;
    linkRedirected();
    ASSERT_TRUE(redirected);

    // The second poll found the room, the proof was refused, and the primary told the home instance why.
    const HomeTally tally = homeTally();
    EXPECT_EQ(tally.openings, 2);
    EXPECT_EQ(tally.answers, (std::vector<std::string>{"UMR", "OK"}));
    EXPECT_EQ(tally.ends, 1);
    ASSERT_FALSE(home.log().empty());
    EXPECT_TRUE(carries(home.log()[home.log().size() - 2], "Return_Status=MAD"));
    EXPECT_EQ(pausesBeforeHome, (std::vector<std::int64_t>{1, 1, 2, 2, 2}));

    // The first instance heard the same failure in a wait message whose signature held, and no replica was kept.
    ASSERT_EQ(afterRedirect.size(), 1U);
    EXPECT_EQ(statusIn(afterRedirect.front()), std::optional<std::string>("MAD"));
    EXPECT_TRUE(side->peer().lastFailure().empty()) << side->peer().lastFailure();
    EXPECT_TRUE(logged(factorLog, "cleanTmpReplicaFactor")) << ::testing::PrintToString(factorLog);
    EXPECT_FALSE(logged(factorLog, "confirmReplicaFactor"));
    EXPECT_FALSE(std::any_of(factorLog.begin(), factorLog.end(),
                             [](const std::string& line) { return line.rfind("setReplicaVuxSpid", 0) == 0; }));
}

}  // namespace
}  // namespace vorn::test
