#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/TempDirectory.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "VornCli.h"
#include "foundation/text/Base64.h"
#include "foundation/text/URLDecoder.h"

namespace vorn {
namespace {

// The runs the reference server's control path starts, each through the
// command line as a user's installation meets them, one after another on one
// store: what the program says and what the server holds afterwards. The
// reference server runs a second server beside it, as `--second-server` does.
class VornCliRuns : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* side : {first.get(), second.get()}) {
            side->peer().setup().nameReplicaFactorReference();
            side->offerOneTimePasswords();
        }
        second->peer().setup().spid = "second.example";
        firstServer.start();
        secondServer.start();
        first->setSecond(second, "second.example");
        caFile = directory.sub("ca.pem");
        std::ofstream(caFile, std::ios::trunc) << firstServer.certificates().authorityPem()
                                               << secondServer.certificates().authorityPem();
    }
    void TearDown() override {
        secondServer.stop();
        firstServer.stop();
    }

    // `typed`: what the user types on standard input.
    int cli(const std::string& launch, const std::vector<std::string>& extra, const std::string& typed = "") {
        std::vector<std::string> args = {"--store", directory.sub("store"), "--ca-file", caFile, "--yes"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(launch);
        std::istringstream in(typed);
        out.str("");
        err.str("");
        return VornCli::run(args, in, out, err);
    }
    // The authentication key the program's return URL carries.
    std::string returnedKey() const {
        std::istringstream lines(out.str());
        for (std::string l; std::getline(lines, l);) {
            const std::size_t key = l.find("&authKey=");
            if (l.starts_with("return URL: ") && key != std::string::npos) {
                return URLDecoder::decode(l.substr(key + 9), "UTF-8");
            }
        }
        return "(none)";
    }

    struct Row {
        const char* op;
        RefProtocolSide::Values values;
        bool atSecond;
        std::vector<std::string> extra;
        int status;
        // What the server (the one that issued the launch) holds afterwards.
        std::function<void(const VornPeer&)> holds;
        // The lines typed on standard input.
        std::string typed = "";
    };
    // The rows one after another on the one store.
    void runRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.op) + (row.atSecond ? " at the second server" : ""));
            RefServer& server = row.atSecond ? secondServer : firstServer;
            const VornPeer& peer = (row.atSecond ? second : first)->peer();
            roundsBefore = peer.waitRounds();
            const auto launch = server.newLaunch(row.op, row.values, true);
            ASSERT_TRUE(launch);
            EXPECT_EQ(cli(launch->callback, row.extra, row.typed), row.status) << err.str() << " / " << peer.lastFailure();
            if (row.status == VornCli::SUCCESS) {
                EXPECT_TRUE(peer.completed()) << peer.lastFailure();
                ASSERT_TRUE(server.expectedAuthKey());
                EXPECT_EQ(returnedKey(), Base64::encode(*server.expectedAuthKey()));
            }
            row.holds(peer);
        }
    }
    // The server's verdict on the latest code, and how many it judged.
    static std::function<void(const VornPeer&)> lastVerdict(bool proved, std::size_t judged) {
        return [proved, judged](const VornPeer& peer) {
            ASSERT_EQ(peer.factorVerdicts().size(), judged);
            EXPECT_EQ(peer.factorVerdicts().back().proved, proved);
            EXPECT_EQ(peer.factorVerdicts().back().referenceId, RefRunCatalogue::PERSONAL_CODE_REFERENCE);
        };
    }
    // A personal code typed on the PIN keyboard at the second server, made for it and kept there.
    static Row initWithCode() {
        return {"init-pin", {}, true, {"--pin", "2580"}, VornCli::SUCCESS, [](const VornPeer& peer) {
                    EXPECT_EQ(peer.factorsLearned(), 1);
                    ASSERT_EQ(peer.setup().factorReferences.size(), 1U);
                    EXPECT_EQ(peer.setup().factorReferences[0].referenceId, RefRunCatalogue::PERSONAL_CODE_REFERENCE);
                }};
    }

    std::int32_t roundsBefore = 0;

    test::TempDirectory directory;
    std::shared_ptr<RefPeerProtocolSide> first = std::make_shared<RefPeerProtocolSide>();
    std::shared_ptr<RefPeerProtocolSide> second = std::make_shared<RefPeerProtocolSide>();
    RefServer firstServer{RefServerOptions{}, first};
    RefServer secondServer{RefServerOptions{}, second};
    std::string caFile;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(VornCliRuns, EveryRunTheServerStartsEndsAsItsServerSays) {
    const auto oneIdentity = [](bool erased) {
        return [erased](const VornPeer& peer) {
            ASSERT_EQ(peer.identities().size(), 1U);
            EXPECT_EQ(peer.identities()[0].erased, erased);
        };
    };
    const std::vector<Row> rows = {
        // Valid for three uses: the re-change below renews it.
        {"init", {{"uses", "3"}}, false, {}, VornCli::SUCCESS, oneIdentity(false)},
        {"init", {}, true, {}, VornCli::SUCCESS, oneIdentity(false)},
        {"open", {}, false, {}, VornCli::SUCCESS, oneIdentity(false)},
        {"rechange", {}, false, {}, VornCli::SUCCESS, oneIdentity(false)},
        {"change", {}, false, {}, VornCli::SUCCESS, oneIdentity(false)},
        // The program warns that the server's keys are new: the user is told, the run is the server's.
        {"reinit", {}, false, {}, VornCli::REFUSED, oneIdentity(false)},
        {"identity-link", {}, false, {}, VornCli::SUCCESS,
         [this](const VornPeer&) {
             EXPECT_TRUE(second->peer().completed()) << second->peer().lastFailure();
             EXPECT_TRUE(second->peer().expectedSecAuthKey());
         }},
        initWithCode(),
        // The code the command line made, entered again on its board for the server to judge.
        {"open-pin", {}, true, {"--pin", "2580"}, VornCli::SUCCESS, lastVerdict(true, 1)},
        // A wrong code, typed: the run ends on the server's page, which refuses the sign-in; the server counts it.
        {"open-pin", {}, true, {}, VornCli::SUCCESS, lastVerdict(false, 2), "2581\n"},
        {"erase", {}, false, {}, VornCli::SUCCESS, oneIdentity(true)},
        // The erased identity's next open: the program holds none for this server.
        {"open", {}, false, {}, VornCli::REFUSED,
         [](const VornPeer& peer) { EXPECT_EQ(peer.clientStatus(), std::optional<std::string>("USP")); }},
    };
    runRows(rows);
    // A name the catalogue does not have, and values that do not fit, issue nothing.
    EXPECT_FALSE(firstServer.newLaunch("no-such-run", {}, true));
    EXPECT_FALSE(firstServer.newLaunch("exuse", {{"rounds", "0"}}, true));
    EXPECT_FALSE(firstServer.newLaunch("init", {{"uses", "many"}}, true));
}

// The code made at the init opens again and again: a sign-in with it verifies
// the reference the init made, which stays the server's, so each one is proved,
// and a wrong one is still refused among them.
TEST_F(VornCliRuns, TheCodeMadeAtTheInitOpensEveryTime) {
    Bytes made;
    Row init = initWithCode();
    init.holds = [&made, holds = init.holds](const VornPeer& peer) {
        holds(peer);
        if (!peer.setup().factorReferences.empty()) {
            made = peer.setup().factorReferences[0].initSecret;
        }
    };
    // The verdict, and the server still keeping the one reference the init made.
    const auto judged = [&made](bool proved, std::size_t count) {
        return [&made, proved, count](const VornPeer& peer) {
            lastVerdict(proved, count)(peer);
            EXPECT_EQ(peer.factorsLearned(), 1);
            ASSERT_EQ(peer.setup().factorReferences.size(), 1U);
            EXPECT_EQ(peer.setup().factorReferences[0].initSecret, made);
        };
    };
    const std::vector<std::string> code = {"--pin", "2580"};
    runRows({
        {"init", {}, true, {}, VornCli::SUCCESS, [](const VornPeer&) {}},
        init,
        {"open-pin", {}, true, code, VornCli::SUCCESS, judged(true, 1)},
        {"open-pin", {}, true, code, VornCli::SUCCESS, judged(true, 2)},
        {"exuse", {{"rounds", "2"}, {"delay", "0"}}, true, code, VornCli::SUCCESS, judged(true, 3)},
        {"open-pin", {}, true, code, VornCli::SUCCESS, judged(true, 4)},
        {"open-pin", {}, true, {}, VornCli::SUCCESS, judged(false, 5), "2581\n"},
        {"open-pin", {}, true, code, VornCli::SUCCESS, judged(true, 6)},
    });
    EXPECT_FALSE(made.empty());
}

// The extended use asks for the code, which the server judges, then keeps the
// client waiting round after round.
TEST_F(VornCliRuns, TheExtendedUseTakesTheCodeThroughItsWaitRounds) {
    runRows({
        {"init", {}, true, {}, VornCli::SUCCESS, [](const VornPeer&) {}},
        initWithCode(),
        {"exuse", {{"rounds", "3"}, {"delay", "0"}}, true, {"--pin", "2580"}, VornCli::SUCCESS,
         [this](const VornPeer& peer) {
             lastVerdict(true, 1)(peer);
             EXPECT_EQ(peer.waitRounds() - roundsBefore, 3);
         }},
    });
}

// A re-init takes the personal code with the identity where no other server
// uses it, so its warning says so before the run goes on; a re-init at a
// server the code does not hold, or once the code is gone, warns of the
// server alone.
TEST_F(VornCliRuns, TheReinitWarnsWhereThePersonalCodeGoesWithIt) {
    const std::string genuine = "The service provider may not be genuine.";
    const std::string drops = "The re-init removes your personal code as well: no other identity uses it.";
    const auto warned = [this, genuine, drops](bool dropped) {
        return [this, genuine, drops, dropped](const VornPeer&) {
            EXPECT_NE(err.str().find(genuine), std::string::npos) << err.str();
            EXPECT_EQ(err.str().find(drops) != std::string::npos, dropped) << err.str();
        };
    };
    runRows({
        {"init", {}, false, {}, VornCli::SUCCESS, [](const VornPeer&) {}},
        initWithCode(),
        {"reinit", {}, false, {}, VornCli::REFUSED, warned(false)},
        {"reinit", {}, true, {}, VornCli::REFUSED, warned(true)},
        {"reinit", {}, true, {}, VornCli::REFUSED, warned(false)},
    });
}

// A question answered no ends the run as the window ends it: "Not done" and
// the reason, no error and no colour; the result line stays the program's.
TEST_F(VornCliRuns, ADeclinedRunIsNotDoneAsInTheWindow) {
    runRows({{"init", {}, false, {}, VornCli::SUCCESS, [](const VornPeer&) {}}});
    const auto launch = firstServer.newLaunch("erase", {}, true);
    ASSERT_TRUE(launch);
    std::istringstream in("n\n");
    out.str("");
    err.str("");
    EXPECT_EQ(VornCli::run({"--store", directory.sub("store"), "--ca-file", caFile, launch->callback}, in, out, err),
              VornCli::REFUSED);
    EXPECT_NE(err.str().find("vorn-cli: Not done\nvorn-cli: The operation was not accepted.\n"), std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find("vorn-cli: Error"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("(Red)"), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("status: refused\n"), std::string::npos) << out.str();
    ASSERT_EQ(first->peer().identities().size(), 1U);
    EXPECT_FALSE(first->peer().identities()[0].erased);
}

}  // namespace
}  // namespace vorn
