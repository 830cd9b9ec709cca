#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LocalLinkLoopbackFixture.h"

namespace vorn::test {
namespace {

// A replica link over the loopback server in which other texts reach the
// second installation's local server before the real code: a stranger's
// scan, the code by a channel that is not a scan, codes that cannot be a link.
class LocalLinkRefusalsOverLoopback : public LocalLinkTwoInstallations {
protected:
    void SetUp() override {
        LocalLinkTwoInstallations::SetUp();
        room.setScript([this](Side from, const PeerMeetingRoom::Message& sent, PeerMeetingRoom& r) {
            if (from == Side::PRIMARY) {
                return firstAnswer(sent, r);
            }
            PeerMeetingRoom::Message answer = secondAnswer(sent, r);
            if (statusIn(answer.records) == std::optional<std::string>("UMR")) {
                // The installation that scans next has no identity here either:
                // the server makes it one in place, as it did for this one.
                side->peer().setup().initInsteadOfNext = PeerSetup::InitInstead::AFTER_FIRST_REPLY;
            }
            return answer;
        });
    }

    // The first installation's link on its own thread, and the code it shows
    // once it waits for the other side (its pause holds until that side moves).
    VornCoreInput showCode(PrimaryThread& first) {
        first.thread = std::thread([this] {
            sleeper->primary = std::this_thread::get_id();
            link();
            room.leave(Side::PRIMARY);
        });
        if (!sleeper->awaitPrimaryPause() || io->codes.empty()) {
            ADD_FAILURE() << "the first installation showed no code";
            return {};
        }
        return io->codes.front();
    }

    VornCoreResult scan(const VornCoreInput& code, VornInputType channel,
                        const std::shared_ptr<VornCoreInMemoryStore>& itsStore,
                        const std::shared_ptr<CodeShowingIO>& itsIo) {
        VornCoreLocalServer local(0, {}, channel);
        auto sender = std::make_shared<VornSenderHttp>(server.r3Url(false), std::make_shared<HttpClient>());
        return local.procesLocalRequest(code, VornCoreEnv(itsStore, itsIo), sender);
    }

    // The second installation scans the real code on a thread of its own; both runs end.
    VornCoreResult secondScans(const VornCoreInput& code, PrimaryThread& first) {
        VornCoreResult scanned;
        {
            Joined second([&] {
                sleeper->secondary = std::this_thread::get_id();
                scanned = scan(code, VornInputType::VORN_INP_TYPE_QR_CODE, scannerStore, scannerIo);
                room.leave(Side::SECONDARY);
            });
        }
        first.thread.join();
        return scanned;
    }

    // Both runs ended well and the second installation holds the replica.
    void expectPairLinked(const VornCoreResult& scanned) {
        EXPECT_FALSE(sleeper->hung);
        EXPECT_EQ(result.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
        EXPECT_TRUE(result.getAuthKey());
        EXPECT_EQ(secondGone, std::nullopt);
        EXPECT_TRUE(firstConfirmed);
        EXPECT_TRUE(secondConfirmed);
        EXPECT_EQ(scanned.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER));
        ASSERT_TRUE(factors.secret);
        EXPECT_EQ(scannerFactors.secret, factors.secret);
        const std::string spid = side->peer().setup().spid;
        EXPECT_TRUE(logged(scannerLog, "confirmReplicaFactor")) << ::testing::PrintToString(scannerLog);
        EXPECT_TRUE(holdsIdentity(*scannerStore, spid));
        EXPECT_TRUE(holdsIdentity(test::SavedIdentityFile(*scannerStore).store(), spid));
    }

    // What the server side has seen so far: requests on the wire, requests the
    // peer answered, messages through the room, identities the peer holds.
    struct Seen {
        std::size_t requests = 0;
        std::int32_t answered = 0;
        std::size_t logged = 0;
        std::size_t identities = 0;
    };
    Seen seen() {
        return {server.requests().size(), side->peer().requests(), room.log().size(), side->peer().identities().size()};
    }
    void expectNothingReached(const Seen& before) {
        const Seen now = seen();
        EXPECT_EQ(now.requests, before.requests);
        EXPECT_EQ(now.answered, before.answered);
        EXPECT_EQ(now.logged, before.logged);
        EXPECT_EQ(now.identities, before.identities);
        EXPECT_EQ(room.sent(Side::SECONDARY), 0);
        // Nor did the installation that got the text keep anything.
        EXPECT_TRUE(scannerStore->getMemory().empty());
        EXPECT_FALSE(scannerFactors.secret);
        EXPECT_TRUE(scannerLog.empty()) << ::testing::PrintToString(scannerLog);
    }
};

bool carries(const std::vector<std::vector<std::string>>& records, const std::string& line) {
    return std::any_of(records.begin(), records.end(),
                       [&](const auto& record) { return std::find(record.begin(), record.end(), line) != record.end(); });
}

bool carriesName(const std::vector<std::vector<std::string>>& records, const std::string& name) {
    return std::any_of(records.begin(), records.end(), [&](const auto& record) {
        return std::any_of(record.begin(), record.end(),
                           [&](const std::string& line) { return line == name || line.rfind(name + "=", 0) == 0; });
    });
}

TEST_F(LocalLinkRefusalsOverLoopback, AStrangerWithOneFlippedByteFindsNoRoomAndKeepsNothingWhileThePairStillLinks) {
    PrimaryThread first(strangerDone, room);
    const VornCoreInput code = showCode(first);
    ASSERT_TRUE(code.getLocalParameters());
    VornCoreInput flipped;
    flipped.setVuxUrl(code.getVuxUrl());
    flipped.setLocalIndex(code.getLocalIndex());
    flipped.setVersion(code.getVersion());
    Bytes flippedSecret;
    for (LocalParameterType p : *code.getLocalParameters()) {
        flippedSecret = Base64::decode(p.getParameterValue().value_or(""));
        ASSERT_EQ(flippedSecret.size(), 32U);
        flippedSecret[0] ^= 0x01;
        p.setParameterValue(Base64::encode(flippedSecret));
        flipped.addLocalParameters(p);
    }

    // The stranger scans first, on this thread.
    const VornCoreResult strangers = scan(flipped, VornInputType::VORN_INP_TYPE_QR_CODE, strangerStore, strangerIo);
    const std::size_t strangerPart = room.log().size();
    EXPECT_EQ(strangers.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_READER));
    EXPECT_FALSE(room.isOpen(PeerMeetingRoom::roomIdOf(flippedSecret)));

    // Then the real second installation, with the real code.
    const VornCoreResult scanned = secondScans(code, first);
    expectPairLinked(scanned);

    const auto log = room.log();
    std::vector<std::vector<std::string>> toStranger;
    std::vector<std::vector<std::string>> toSecond;
    for (std::size_t at = 0; at < log.size(); ++at) {
        if (log[at].side == Side::SECONDARY && !log[at].toRoom) {
            auto& into = at < strangerPart ? toStranger : toSecond;
            into.insert(into.end(), log[at].records.begin(), log[at].records.end());
        }
    }
    // The server found no room for the stranger's proof and relayed nothing of
    // the first installation to it; the real second one got the shared secret.
    EXPECT_TRUE(carries(toStranger, "Return_Status=UMR")) << ::testing::PrintToString(toStranger);
    const std::string sharedSecret(*ObjParam(ObjParam::VOMP_SYNC_LF_INTERNAL_KEY).getValue());
    EXPECT_FALSE(carriesName(toStranger, sharedSecret));
    EXPECT_TRUE(carriesName(toSecond, sharedSecret)) << ::testing::PrintToString(toSecond);
    EXPECT_FALSE(carries(toSecond, "Return_Status=UMR"));
    // The stranger holds no shared secret, no replica and no identity: the one
    // the server made for it in place was withdrawn, also from its identity file.
    EXPECT_FALSE(strangerFactors.secret);
    EXPECT_TRUE(std::none_of(strangerLog.begin(), strangerLog.end(),
                             [](const std::string& line) { return line.rfind("setReplicaVuxSpid", 0) == 0; }))
        << ::testing::PrintToString(strangerLog);
    EXPECT_FALSE(logged(strangerLog, "confirmReplicaFactor"));
    const std::string spid = side->peer().setup().spid;
    EXPECT_FALSE(holdsIdentity(*strangerStore, spid));
    EXPECT_FALSE(holdsIdentity(test::SavedIdentityFile(*strangerStore).store(), spid));
    EXPECT_GE(strangerIo->providersRemoved, 1);
}

TEST_F(LocalLinkRefusalsOverLoopback, TheCodeByALaunchUrlOrAnInAppLinkIsRefusedBeforeAnyExchangeAndScannedItLinks) {
    PrimaryThread first(strangerDone, room);
    const VornCoreInput code = showCode(first);
    ASSERT_TRUE(code.getLocalIndex());
    const Seen before = seen();
    // Launch URLs by every platform and the command line, and a link in the client's own browser.
    const VornInputType notScanned[] = {
        VornInputType::VORN_INP_TYPE_URI_SCHEMA,     VornInputType::VORN_INP_TYPE_DESKTOP_URI_SCHEMA,
        VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA, VornInputType::VORN_INP_TYPE_ANDROID_URI_SCHEMA,
        VornInputType::VORN_INP_TYPE_COMMAND_LINE,   VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER,
    };
    for (const VornInputType channel : notScanned) {
        SCOPED_TRACE(std::string(channel.getValue()));
        const VornCoreResult refused = scan(code, channel, scannerStore, scannerIo);
        EXPECT_EQ(refused.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::NOTHING_TO_DO));
        expectNothingReached(before);
    }
    // The same text as a scanned code.
    const VornCoreResult scanned = secondScans(code, first);
    expectPairLinked(scanned);
    EXPECT_GT(room.sent(Side::SECONDARY), 0);
}

TEST_F(LocalLinkRefusalsOverLoopback, ACodeThatCannotBeALinkReachesNoServerAndTheRealCodeStillLinks) {
    PrimaryThread first(strangerDone, room);
    const VornCoreInput code = showCode(first);
    ASSERT_TRUE(code.getVuxUrl());
    const std::string url = *code.getVuxUrl();
    ASSERT_EQ(url.rfind("http://", 0), 0U);
    const auto withSecret = [&](std::optional<std::string> name, std::optional<std::string> text) {
        VornCoreInput bad;
        bad.setVuxUrl(url);
        bad.setLocalIndex(code.getLocalIndex());
        bad.setVersion(code.getVersion());
        if (name) {
            LocalParameterType p;
            p.setParameterName(std::move(name));
            p.setParameterValue(std::move(text));
            bad.addLocalParameters(p);
        }
        return bad;
    };
    const auto atServer = [&](std::optional<std::string> at) {
        VornCoreInput bad = code;
        bad.setVuxUrl(std::move(at));
        return bad;
    };
    const std::string secretName = "LocalLinkSecret";
    const std::string good = Base64::encode(Bytes(32, 0x5A));
    struct Row {
        const char* name;
        VornCoreInput input;
    } rows[] = {
        {"no parameters", withSecret(std::nullopt, std::nullopt)},
        {"no secret among them", withSecret(std::string("Other"), good)},
        {"a secret without a value", withSecret(secretName, std::nullopt)},
        {"not Base64", withSecret(secretName, std::string("%%%"))},
        {"15 bytes", withSecret(secretName, Base64::encode(Bytes(15, 0x5A)))},
        {"65 bytes", withSecret(secretName, Base64::encode(Bytes(65, 0x5A)))},
        // The live server behind user information: the request would reach it.
        {"user information", atServer("http://user@" + url.substr(std::string("http://").size()))},
        {"another scheme", atServer("ftp://" + url.substr(std::string("http://").size()))},
        {"no server", atServer(std::nullopt)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Seen before = seen();
        const std::size_t told = scannerIo->finished.size();
        const VornCoreResult refused = scan(row.input, VornInputType::VORN_INP_TYPE_QR_CODE, scannerStore, scannerIo);
        EXPECT_EQ(refused.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::NOTHING_TO_DO));
        // The user learns that it failed.
        ASSERT_EQ(scannerIo->finished.size(), told + 1);
        EXPECT_EQ(scannerIo->finished.back(), VornCoreMessageCode::KO);
        expectNothingReached(before);
    }
    const VornCoreResult scanned = secondScans(code, first);
    expectPairLinked(scanned);
}

}  // namespace
}  // namespace vorn::test
