#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CliServer.h"
#include "VornCli.h"

namespace vorn {
namespace {

// How the server moved on from the identity the client holds, as a run cut
// short on the client's side leaves it.
struct MovedOn {
    const char* name;
    std::function<void(PeerIdentity&)> apply;
};

// An identity the server no longer takes: every open is refused and the
// client itself refuses a new init, as the identity is still on here. The
// removal of that server's identity is the way back: the command line offers
// it as the settings' servers list does, asked first, and then an init works.
class WayBackFromAForgottenIdentity : public test::CliServer<::testing::TestWithParam<MovedOn>> {
protected:
    int cli(const std::string& launch) {
        std::istringstream in;
        return run(arguments(launch), in);
    }
    // The removal of the peer's server, answering yes to all, or as `typed` says.
    int removeServer(const std::optional<std::string>& typed = std::nullopt) {
        std::vector<std::string> args = {"--store", directory.sub("store"), "--ca-file", caFile};
        if (!typed) {
            args.emplace_back("--yes");
        }
        args.insert(args.end(), {"--remove-server", peer->peer().setup().spid});
        std::istringstream in(typed.value_or(""));
        return run(args, in);
    }
    int run(const std::vector<std::string>& args, std::istream& in) {
        out.str("");
        err.str("");
        return VornCli::run(args, in, out, err);
    }
    std::string launch(RefProtocolSide::Run run) { return server.newLaunch(run, true).callback; }

    std::ostringstream out;
};

TEST_P(WayBackFromAForgottenIdentity, TheRemovalOfTheServersIdentityLetsANewInitSucceed) {
    ASSERT_EQ(cli(launch(RefProtocolSide::Run::INIT)), VornCli::SUCCESS) << err.str();
    ASSERT_EQ(peer->peer().identities().size(), 1U);
    GetParam().apply(const_cast<PeerIdentity&>(peer->peer().identities().at(0)));

    EXPECT_EQ(cli(launch(RefProtocolSide::Run::OPEN)), VornCli::REFUSED) << err.str();
    EXPECT_EQ(cli(launch(RefProtocolSide::Run::INIT)), VornCli::REFUSED) << err.str();
    EXPECT_NE(err.str().find("This identity already exists."), std::string::npos) << err.str();

    // Asked first: a "no" leaves the identity, and the init is still refused.
    EXPECT_EQ(removeServer("n\n"), VornCli::REFUSED) << err.str();
    EXPECT_NE(out.str().find("status: refused"), std::string::npos) << out.str();
    EXPECT_EQ(cli(launch(RefProtocolSide::Run::INIT)), VornCli::REFUSED) << err.str();

    EXPECT_EQ(removeServer(), VornCli::SUCCESS) << err.str();
    EXPECT_NE(out.str().find("status: OK"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("The service provider has been removed."), std::string::npos) << err.str();
    ASSERT_EQ(cli(launch(RefProtocolSide::Run::INIT)), VornCli::SUCCESS) << err.str() << peer->peer().lastFailure();
    EXPECT_EQ(cli(launch(RefProtocolSide::Run::OPEN)), VornCli::SUCCESS) << err.str() << peer->peer().lastFailure();
}

// One thing to do: a launch or a removal, never both, each once.
TEST(WayBackFromAForgottenIdentityCommand, TakesOneThingToDo) {
    const std::vector<std::vector<std::string>> bad = {{"--remove-server", "sp.example", "kelmar://callback?authId=x"},
                                                       {"--remove-server", "a.example", "--remove-server", "b.example"},
                                                       {"--remove-server"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(VornCli::run(args, in, out, err), VornCli::BAD_LAUNCH);
        EXPECT_NE(err.str().find("--remove-server SPID"), std::string::npos) << err.str();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, WayBackFromAForgottenIdentity,
    ::testing::Values(
        // A re-init the server applied on sending its last message: it holds
        // another identity under the name, and does not know this one.
        MovedOn{"ReinitAppliedAtTheServer", [](PeerIdentity& id) { id.uid.back() ^= 0x5A; }},
        // A change committed at the server alone: it knows the identity, but
        // not its anti-copy history, and refuses whatever it sends.
        MovedOn{"ChangeCommittedAtTheServer",
                [](PeerIdentity& id) {
                    ASSERT_FALSE(id.anticopy.empty());
                    for (Bytes& value : id.anticopy) {
                        value.front() ^= 0x5A;
                    }
                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
