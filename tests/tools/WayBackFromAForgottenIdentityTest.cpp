#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CliServer.h"
#include "VornCli.h"
#include "app/tables/AppPersistenceFile.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornServiceRecord.h"
#include "env/VornStoreDiscPlatform.h"
#include "platform/storage/DirectoryStorage.h"

namespace vorn {
namespace {

// How the server moved on from the identity the client holds, as a run cut
// short on the client's side leaves it.
struct MovedOn {
    const char* name;
    std::function<void(PeerIdentity&)> apply;
};

// The command line's runs and its removal of the peer's server, on the fixture's store.
template <class Base>
class RemovalCommands : public test::CliServer<Base> {
protected:
    int cli(const std::string& launch) {
        std::istringstream in;
        return run(this->arguments(launch), in);
    }
    // The removal of the peer's server, answering yes to all, or as `typed` says.
    int removeServer(const std::optional<std::string>& typed = std::nullopt,
                     const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--store", this->directory.sub("store"), "--ca-file", this->caFile};
        if (!typed) {
            args.emplace_back("--yes");
        }
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--remove-server", this->peer->peer().setup().spid});
        std::istringstream in(typed.value_or(""));
        return run(args, in);
    }
    int run(const std::vector<std::string>& args, std::istream& in) {
        out.str("");
        this->err.str("");
        return VornCli::run(args, in, out, this->err);
    }
    std::string launch(RefProtocolSide::Run run) { return this->server.newLaunch(run, true).callback; }

    std::ostringstream out;
};

// An identity the server no longer takes: every open is refused and the
// client itself refuses a new init, as the identity is still on here. The
// removal of that server's identity is the way back: the command line offers
// it as the settings' servers list does, asked first, and then an init works.
class WayBackFromAForgottenIdentity : public RemovalCommands<::testing::TestWithParam<MovedOn>> {};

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
    // The server did not take the removal: the identity it holds is not marked removed.
    EXPECT_FALSE(peer->peer().identities().at(0).removed);
    ASSERT_EQ(cli(launch(RefProtocolSide::Run::INIT)), VornCli::SUCCESS) << err.str() << peer->peer().lastFailure();
    EXPECT_EQ(cli(launch(RefProtocolSide::Run::OPEN)), VornCli::SUCCESS) << err.str() << peer->peer().lastFailure();
}

// The tables of the fixture's store, as another program on the same folder has them.
struct StoreTables {
    explicit StoreTables(const std::string& folder)
        : disc(std::make_shared<VornStoreDiscPlatform>(std::make_shared<VornBuildParamsInstalled>(),
                                                       std::make_shared<DirectoryStorage>(folder))),
          tables(std::make_shared<AppPersistenceFile>(disc)) {
        tables->load();
    }
    ~StoreTables() { tables->stop(); }
    StoreTables(const StoreTables&) = delete;
    StoreTables& operator=(const StoreTables&) = delete;

    std::shared_ptr<VornStoreDiscPlatform> disc;
    std::shared_ptr<AppPersistenceFile> tables;
};

class ServerRemoval : public RemovalCommands<::testing::Test> {
protected:
    void SetUp() override {
        RemovalCommands::SetUp();
        ASSERT_EQ(cli(launch(RefProtocolSide::Run::INIT)), VornCli::SUCCESS) << err.str();
        spid = peer->peer().setup().spid;
    }
    std::string spid;
};

// While another program holds the store, a removal sends nothing, keeps the
// identity and says "try again" (75), as a launch does; once the store is
// free, the same removal goes through.
TEST_F(ServerRemoval, AStoreAnotherProgramHoldsIsTriedAgainLater) {
    const std::size_t before = server.requests().size();
    {
        const auto other = std::make_shared<DirectoryStorage>(directory.sub("store"));
        const std::string lockName =
            VornBuildParamsInstalled().getVornFileFullName().value() + std::string(VornCoreStore::LOCK_SUFFIX);
        const std::unique_ptr<Storage::Lock> held = other->tryLock(lockName);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(removeServer(std::nullopt, {"--store-wait", "0"}), VornCli::STORE_IN_USE) << err.str();
        EXPECT_NE(out.str().find("status: store in use"), std::string::npos) << out.str();
        EXPECT_NE(err.str().find("The identity store is in use by another program."), std::string::npos)
            << err.str();
    }
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_NE(StoreTables(directory.sub("store")).tables->getProviderBySpId(spid), nullptr);
    EXPECT_EQ(cli(launch(RefProtocolSide::Run::OPEN)), VornCli::SUCCESS) << err.str();

    EXPECT_EQ(removeServer(), VornCli::SUCCESS) << err.str();
    EXPECT_EQ(StoreTables(directory.sub("store")).tables->getProviderBySpId(spid), nullptr);
}

// The services the removed server pushed leave the tables with it; another
// server's stay, as does one the removed server's name merely begins.
TEST_F(ServerRemoval, TheRemovedServersPushedServicesGoAndAnotherServersStay) {
    const auto service = [](const std::string& name, const std::string& scope) {
        auto record = std::make_shared<VornServiceRecord>();
        record->setName(name);
        record->setScope(scope);
        record->setVisibility(1);
        return record;
    };
    {
        const StoreTables store(directory.sub("store"));
        store.tables->insertOrUpdateService(service("mail", spid));
        store.tables->insertOrUpdateService(service("forms", spid));
        store.tables->insertOrUpdateService(service("news", "other.example"));
        store.tables->insertOrUpdateService(service("shop", spid + ".other"));
    }
    ASSERT_EQ(removeServer(), VornCli::SUCCESS) << err.str();
    const StoreTables store(directory.sub("store"));
    std::vector<std::string> left;
    for (const auto& record : store.tables->getServices()) {
        left.push_back(record->getName().value_or(""));
    }
    EXPECT_EQ(left, (std::vector<std::string>{"news", "shop"}));
    EXPECT_EQ(store.tables->getProviderBySpId(spid), nullptr);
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
