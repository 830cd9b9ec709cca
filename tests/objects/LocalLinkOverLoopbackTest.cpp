#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PeerMeetingRoom.h"
#include "RecordingIOEnv.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "ScriptedLocalFactors.h"
#include "core/VornCoreActionRecord.h"
#include "core/VornCoreChars.h"
#include "core/VornCoreEngine.h"
#include "core/VornCoreLocalFactorPort.h"
#include "core/VornCoreMath.h"
#include "core/VornCoreRunEngine.h"
#include "core/VornCoreStoreEnv.h"
#include "env/VornCorePublic.h"
#include "foundation/Base64.h"
#include "objects/VornCoreExObjectSet.h"
#include "platform/RecordingSleeper.h"
#include "transport/HttpClient.h"
#include "transport/VornSenderCN1.h"
#include "vocabulary/EOPTypeName.h"
#include "vocabulary/VornObjectMethod.h"
#include "vocabulary/VornObjectParameter.h"
#include "vocabulary/VornReturnCode.h"

namespace vorn {
namespace {

using test::LocalFactorScript;
using test::RecordingIOEnv;
using test::ScriptedLocalFactors;
using P = VornObjectParameter;
using Side = PeerMeetingRoom::Side;

// The workflow of the installation that shows the code: it keeps each code shown.
class CodeShowingIO : public RecordingIOEnv {
public:
    void startLocalCommunication(const VornCoreInput& input) override { codes.push_back(input); }
    std::vector<VornCoreInput> codes;
};

Bytes digest(const Bytes& data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr);
    out.resize(length);
    return out;
}

std::string hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

PeerParameter parameter(P name, std::optional<std::string_view> value = std::nullopt) {
    PeerParameter q{std::string(*name.getValue()), std::nullopt, std::nullopt};
    if (value) {
        q.value = Bytes(value->begin(), value->end());
    }
    return q;
}

constexpr std::int32_t kPollLimit = 50;

// The primary installation's link over the loopback HTTP server: the whole
// client (entry, run driver, engine, objects) against the peer behind the
// reference server, whose round hook is the meeting room. A scripted party
// stands in for the other installation: it enters the room from the code the
// primary shows, with the proof the test gives it.
class LocalLinkOverLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        VornCoreEngine::install();
        VornCoreExObjectSet::install();
        VornCoreMath::sleeper.set(sleeper);
        side->peer().setRoundHook(room.hook());
        room.setScript([this](Side from, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
            return from == Side::PRIMARY ? primaryAnswer(sent, r) : PeerMeetingRoom::Message{};
        });
        server.start();
    }
    void TearDown() override {
        server.stop();
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreExObjectHandlers::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
    }

    VornCoreResult run(RefProtocolSide::Run kind, std::optional<VornPeer::Operation> operation = std::nullopt) {
        const RefServer::Launch launch = server.newLaunch(kind, false);
        if (operation) {
            side->peer().expect(*operation);
        }
        auto sender = std::make_shared<VornSenderCN1>(server.r3Url(false), std::make_shared<HttpClient>());
        VornCorePublic entry(0, VornCoreEnv(store, io));
        VornCoreInput input;
        input.setAuthId(launch.authId);
        input.setVuxUrl(server.r3Url(false));
        input.setBindingKey(launch.bindingKey);
        return entry.start(sender, input, VornInputType::VORN_INP_TYPE_QR_CODE);
    }

    // The identity at the server, then an extended use in which the server asks for the link.
    void link() {
        run(RefProtocolSide::Run::INIT);
        ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
        class Factory : public VornCoreLocalFactorPort::Factory {
        public:
            Factory(LocalFactorScript& script, std::vector<std::string>& log) : script_(script), log_(log) {}
            std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                            const VornCoreEnv&) const override {
                return std::make_unique<ScriptedLocalFactors>(core, script_, log_);
            }

        private:
            LocalFactorScript& script_;
            std::vector<std::string>& log_;
        };
        VornCoreLocalFactorPort::ref.set(std::make_shared<const Factory>(factors, factorLog));
        PeerSetup& setup = side->peer().setup();
        setup.xuMethod = std::string(*VornObjectMethod(VornObjectMethod::VOM_VORN_LOCAL_LINK).getValue());
        setup.xu2Parameters = {parameter(P::VO_PAR_OBJECT_OWNER_NAME, setup.spid),
                               parameter(P::VO_PAR_OBJECT_TYPE, *EOPTypeName(EOPTypeName::EOP_TYPE_0_VORN_MGMT).getValue()),
                               parameter(P::VO_PAR_WAITING_MESSAGE, "XW"),
                               parameter(P::VO_PAR_WAITING_DELAY, "1"),
                               parameter(P::VO_PROF_HASH_ALGORITHM, "SHA-256"),
                               parameter(P::VO_PROF_LOCAL_KEY_SIZE, "32"),
                               parameter(P::VO_PROF_NAME_ALGORITHM, "HmacSHA256"),
                               parameter(P::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"),
                               parameter(P::VOMP_PRIMARY_REPLICA)};
        result = run(RefProtocolSide::Run::OPEN, VornPeer::Operation::EXUSE);
    }

    // The link secret of the code the primary showed.
    Bytes shownSecret() const {
        if (io->codes.empty()) {
            ADD_FAILURE() << "no code shown";
            return {};
        }
        const auto text = VornCoreMath::getLocalLinkSecretText(io->codes.front().getLocalParameters().get());
        return Base64::decode(text.value_or(""));
    }

    // The server of the primary's side of a link.
    PeerMeetingRoom::Message primaryAnswer(const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
        PeerMeetingRoom::Message answer;
        const auto reply = [&](std::shared_ptr<VornCoreActionRecord> record) {
            answer.records.push_back(std::move(record));
            return answer;
        };
        for (const auto& record : sent.records) {
            if (record && record->isActionParameter(P::VOMP_MEETING_ROOM_ID)) {
                roomId = Base64::decode(record->getStringActionParameter(P::VOMP_MEETING_ROOM_ID).value_or(""));
                const auto carries = sent.carries;
                return reply(PeerMeetingRoom::status(
                    r.open(roomId, [carries](const Bytes& valueK) {
                         return carries && carries(AuthVectorType::AUTH_VECTOR_ITEM_LOCAL_LINK_K, valueK);
                     }).status));
            }
            if (record && record->isActionParameter(P::VOMP_VSP_VALUE_PK)) {
                proofAnswer = record->getByteActionParameter(P::VOMP_VSP_VALUE_PK);
                // The other side holds no shared secret either.
                auto next = PeerMeetingRoom::status("OK");
                next->addActionParameter(P::VO_PAR_VORN_NO_SECRET);
                return reply(next);
            }
        }
        if (proofAnswer) {
            // The step after it waits for the other installation; the server ends the link here.
            afterSecret.push_back(sent.records);
            answer.endWith = "MET";
            return answer;
        }
        ++polls;
        if (polls > kPollLimit) {
            // A link that does not end on its own fails the test instead of running on.
            ADD_FAILURE() << "the primary polled on";
            return reply(PeerMeetingRoom::status("MET"));
        }
        if (polls == 2) {
            // The other installation arrives with its proof.
            r.enter(roomId, partyProof(shownSecret()));
        }
        const auto polled = r.poll(roomId);
        auto record = PeerMeetingRoom::status(polled.status);
        if (polled.successor) {
            record->addActionParameter(P::VOMP_VSP_SUCCESSOR_K, polled.successor);
        }
        if (polled.linkK) {
            answer.verdicts["VPO/LocalLinkK"] = *polled.linkK;
            answer.verdictValues["VPO/LocalLinkK"] = polled.valueK.value_or(Bytes());
        }
        return reply(record);
    }

    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<RefPeerProtocolSide> side = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, side};
    PeerMeetingRoom room;
    std::shared_ptr<VornCoreInMemoryStore> store = std::make_shared<VornCoreInMemoryStore>();
    std::shared_ptr<CodeShowingIO> io = std::make_shared<CodeShowingIO>();
    LocalFactorScript factors;
    std::vector<std::string> factorLog;
    VornCoreResult result;

    // The proof the party gives for the link secret it read.
    std::function<Bytes(const Bytes&)> partyProof = [](const Bytes& secret) { return digest(secret); };
    Bytes roomId;
    std::int32_t polls = 0;
    OptBytes proofAnswer;
    std::vector<PeerMeetingRoom::Records> afterSecret;
};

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

}  // namespace
}  // namespace vorn
