/*
 * Checks how a personal factor is verified at a server other than the one being dealt with. The
 * fixture stores the factor at some servers, gives the user identities at some of them, and
 * scripts a verdict per server. The search asks the home server first, goes on while the answers
 * decide nothing, and stops at an OK or a KO. Servers without an identity and servers that cannot
 * be reached are reported to the user separately. The last test runs the same search from within
 * the removal of a server and looks at the failure counters.
 */
#include <gtest/gtest.h>

#include "ControlFixture.h"

namespace vorn {
namespace {

using test::chars;
using RetCode = VornReturnCode;
using VecType = AuthVectorType;

// A personal factor at the servers given, "home" being the home server when listed.
class Secondary : public test::ControlTest {
public:
    // The two lists differ on purpose: a server in the first but not in the second holds a
    // reference, yet cannot be asked for lack of an identity.
    void setUpServers(const std::vector<std::string>& atServers, const std::vector<std::string>& withIdentity) {
        personalAt(atServers);
        for (const auto& spid : withIdentity) {
            addIdentity(spid);
        }
        memoryRecord().setHomeSpid(chars("home"));
        memoryRecord().setHomeVuxR3Url(std::string("https://home/VUX/services/R3"));
    }
    VornReturnCode verifyElsewhere(VornLocalFactorMain& manager, const std::string& entered = "1234") {
        // The digest needs a name of its own because the call receives just a span over it; the
        // bytes must live until the call returns.
        const Bytes secret = digest(entered);
        return manager.getUtils().secondaryVerifyLocalFactor(std::span<const std::uint8_t>(secret), 0, nullptr,
                                                             nullptr, nullptr);
    }
    std::vector<std::string> askedServers() const {
        std::vector<std::string> spids;
        for (const auto& asked : servers->asked) {
            spids.push_back(asked.spid);
        }
        return spids;
    }
};

TEST_F(Secondary, TheHomeServerIsAskedFirstWithTheOpenedReference) {
    setUpServers({"beta", "home"}, {"beta", "home"});
    // "beta" is stored first and would accept as well, so the return code alone would not reveal a
    // wrong order. The list of asked servers does.
    servers->verdicts = {{"home", RetCode::VORN_RC_OK}, {"beta", RetCode::VORN_RC_OK}};
    auto manager = controlManager();
    EXPECT_EQ(verifyElsewhere(*manager), RetCode::VORN_RC_OK);
    ASSERT_EQ(askedServers(), (std::vector<std::string>{"home"}));
    // The item carries the reference id after "##", here the 7 of the stored reference, and the
    // value is the init secret that the right code opens.
    EXPECT_EQ(servers->asked[0].item, "VPO/LocalFactor##7");
    EXPECT_EQ(servers->asked[0].value, init);
    EXPECT_EQ(servers->runs, 1);  // one nested core serves the whole search
}

// OK and KO end the search, while another code such as NTD passes on to the next server. A server
// without a scripted verdict counts as unreachable and does not appear among those asked.
TEST_F(Secondary, VerdictsDecideTheSearch) {
    struct Row {
        const char* name;
        std::vector<std::string> identities;
        std::map<std::string, RetCode> verdicts;
        RetCode result;
        std::vector<std::string> asked;
        std::vector<std::vector<std::string>> missing;
        std::vector<std::vector<std::string>> problems;
    };
    const std::vector<std::string> all{"home", "beta", "gamma"};
    // In "nobody decides", home answers NTD and the other two are unreachable, so both are shown
    // as problems and the result is ULF. If the others merely lack an identity, the result is NLF.
    // With one of each, ULF wins and both lists are shown.
    const Row rows[] = {
        {"home refuses", all, {{"home", RetCode::VORN_RC_KO}, {"beta", RetCode::VORN_RC_OK}}, RetCode::VORN_RC_KO, {"home"}, {}, {}},
        {"home unreachable", all, {{"beta", RetCode::VORN_RC_OK}}, RetCode::VORN_RC_OK, {"beta"}, {}, {}},
        {"home answers another code", all, {{"home", RetCode::VORN_RC_NTD}, {"beta", RetCode::VORN_RC_KO}}, RetCode::VORN_RC_KO,
         {"home", "beta"}, {}, {}},
        {"nobody decides", all, {{"home", RetCode::VORN_RC_NTD}}, RetCode::VORN_RC_ULF, {"home"}, {}, {{"beta", "gamma"}}},
        {"only identities missing", {"home"}, {{"home", RetCode::VORN_RC_NTD}}, RetCode::VORN_RC_NLF, {"home"},
         {{"beta", "gamma"}}, {}},
        {"missing and unreachable", {"home", "beta"}, {{"home", RetCode::VORN_RC_NTD}}, RetCode::VORN_RC_ULF, {"home"},
         {{"gamma"}}, {{"beta"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The store, the asked servers and the shown messages outlive a row, so they are emptied
        // before the next set-up.
        store->getLf().clear();
        store->getMemory().clear();
        servers->asked.clear();
        io->missingShown.clear();
        io->problemsShown.clear();
        setUpServers({"beta", "gamma", "home"}, row.identities);
        servers->verdicts = row.verdicts;
        auto manager = controlManager();
        EXPECT_EQ(verifyElsewhere(*manager), row.result);
        EXPECT_EQ(askedServers(), row.asked);
        EXPECT_EQ(io->missingShown, row.missing);
        EXPECT_EQ(io->problemsShown, row.problems);
    }
}

TEST_F(Secondary, ServersAlreadyAskedInTheRunAreNotAskedAgain) {
    setUpServers({"home"}, {"home"});
    servers->verdicts = {{"home", RetCode::VORN_RC_OK}};
    auto manager = controlManager();
    // The list belongs to this manager's utilities, so the verification below has to use the same
    // manager.
    manager->getUtils().getSecondaryLfVerifiedVuxList().push_back("home");
    EXPECT_EQ(verifyElsewhere(*manager), RetCode::VORN_RC_ULF);
    EXPECT_TRUE(servers->asked.empty());
    EXPECT_TRUE(io->missingShown.empty());
    EXPECT_TRUE(io->problemsShown.empty());
}

TEST_F(Secondary, AWrongCodeStillSendsAValueAndAReferenceWithoutIdTheBareItem) {
    setUpServers({"beta"}, {"beta"});
    auto manager = controlManager();
    // Without a reference id there is nothing to put after "##", and the item is sent bare.
    memoryRecord().getLFRecord()[0]->getSpRecord(0)->setReferenceId(VornLocalFactorMain::NOT_FOUND);
    servers->verdicts = {{"beta", RetCode::VORN_RC_KO}};
    EXPECT_EQ(verifyElsewhere(*manager, "9999"), RetCode::VORN_RC_KO);
    ASSERT_EQ(servers->asked.size(), 1u);
    EXPECT_EQ(servers->asked[0].item, "VPO/LocalFactor");
    // The wrong code still yields a value as long as the right one would. The refusal comes from
    // the server's KO, not from the device.
    EXPECT_EQ(servers->asked[0].value.size(), 16u);
    EXPECT_NE(servers->asked[0].value, init);
}

// Removing a server proves the personal factor at another one first: a
// proof the home server accepted costs no failure, a refused one counts.
TEST_F(Secondary, ARemovalProvedElsewhereCountsNoFailure) {
    for (const RetCode verdict : {RetCode(RetCode::VORN_RC_OK), RetCode(RetCode::VORN_RC_KO)}) {
        SCOPED_TRACE(std::string(verdict.getValue()));
        store->getLf().clear();
        store->getMemory().clear();
        setUpServers({"home", "beta"}, {"home", "beta"});
        // The hook revokes the identity's record in the store, so that the memory reflects the
        // removal when the objects report it.
        objects->onRemoved = [this](const OptChars& spid) { VornCoreMemory(*store).revokeRecord(spid, 0); };
        // Just the home server gets a verdict, since "beta" is the one being removed and the proof
        // has to come from elsewhere.
        servers->verdicts = {{"home", verdict}};
        io->answers = {code("1234")};
        auto manager = controlManager();
        const RetCode result = manager->removeTheVux(chars("beta"));
        EXPECT_EQ(result, verdict == RetCode::VORN_RC_OK ? RetCode(RetCode::VORN_RC_OK) : RetCode(RetCode::VORN_RC_KO));
        const auto& home = *memoryRecord().getLFRecord()[0]->getSpRecordBySpid(chars("home"),
                                                                               VecType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR);
        // The two counters are added up, so the check holds whichever of them takes the failure: 0
        // after an OK, 1 after a KO.
        EXPECT_EQ(home.getTimeLock()->getSpFailureCount() + home.getTimeLock()->getOtherSpFailureCount(),
                  verdict == RetCode::VORN_RC_OK ? 0 : 1);
    }
}

}  // namespace
}  // namespace vorn
