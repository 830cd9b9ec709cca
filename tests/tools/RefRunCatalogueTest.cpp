#include <gtest/gtest.h>

#include <set>
#include <string>

#include "RefPeerProtocolSide.h"
#include "RefRunCatalogue.h"
#include "foundation/text/Base64.h"

namespace vorn {
namespace {

TEST(RefRunCatalogue, EachRunHasOneRowAndAnAddedRowJoinsThem) {
    std::set<std::string> names;
    for (const auto& row : RefRunCatalogue::rows()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_FALSE(row.summary.empty()) << row.name;
    }
    for (const char* run : {"init", "init-pin", "open", "open-pin", "reinit", "change", "rechange", "erase", "exuse",
                            "identity-link", "move-on", "remove", "recover", "change-pin", "otp"}) {
        EXPECT_EQ(names.count(run), 1U) << run;
    }
    EXPECT_FALSE(RefRunCatalogue::find("a-later-run"));
    RefRunCatalogue::add({"a-later-run", "a run of another file", [](RefRunCatalogue::Context&) { return true; }});
    EXPECT_TRUE(RefRunCatalogue::find("a-later-run"));
}

// What one run leaves in the setup goes before the next run; what the
// server keeps of its users stays.
TEST(RefRunCatalogue, ARunsPreparationDoesNotOutliveItButTheServersRecordsDo) {
    RefPeerProtocolSide side;
    side.pushSetupCommands("https://127.0.0.1:1");
    PeerSetup& setup = side.peer().setup();
    const auto pushed = setup.aokParameters.size();
    setup.factorReferences.push_back({AuthVectorType::AUTH_VECTOR_ITEM_PERSONAL_FACTOR, 7, Bytes(16, 1)});
    ASSERT_EQ(side.prepareNamed("exuse", {{"rounds", "3"}, {"delay", "5"}}, Bytes{1}), std::optional<bool>(true));
    EXPECT_EQ(setup.waitRounds, 3);
    EXPECT_TRUE(setup.waitStatusInAnswer);
    EXPECT_FALSE(setup.xu2Parameters.empty());
    ASSERT_EQ(side.prepareNamed("erase", {}, Bytes{2}), std::optional<bool>(true));
    EXPECT_EQ(setup.waitRounds, 1);
    EXPECT_FALSE(setup.waitStatusInAnswer);
    EXPECT_TRUE(setup.xu2Parameters.empty());
    EXPECT_FALSE(setup.learnPersonalFactor);
    EXPECT_EQ(setup.bindingKey, OptBytes(Bytes{2}));
    EXPECT_EQ(setup.aokParameters.size(), pushed);
    EXPECT_EQ(setup.factorReferences.size(), 1U);
    // A run the user starts in the program has no launch, so no binding key.
    ASSERT_EQ(side.prepareNamed("otp", {}, Bytes{3}), std::optional<bool>(true));
    EXPECT_FALSE(setup.bindingKey);
}

// A re-change renews an identity near the end of its uses: an init makes
// one on a fresh installation, a re-init on one that holds an identity here.
TEST(RefRunCatalogue, AnInitAndAReInitMakeAnIdentityOfSoManyUses) {
    RefPeerProtocolSide side;
    for (const char* run : {"init", "reinit"}) {
        SCOPED_TRACE(run);
        ASSERT_EQ(side.prepareNamed(run, {{"uses", "3"}}, std::nullopt), std::optional<bool>(true));
        EXPECT_EQ(side.peer().setup().validityCount, std::optional<std::int32_t>(3));
        ASSERT_EQ(side.prepareNamed(run, {}, std::nullopt), std::optional<bool>(true));
        EXPECT_EQ(side.peer().setup().validityCount, std::nullopt);
    }
}

TEST(RefRunCatalogue, ValuesThatDoNotFitPrepareNothing) {
    RefPeerProtocolSide side;
    ASSERT_EQ(side.prepareNamed("exuse", {{"rounds", "2"}}, std::nullopt), std::optional<bool>(true));
    struct Row {
        const char* name;
        RefProtocolSide::Values values;
    };
    const Row rows[] = {
        {"exuse", {{"rounds", "0"}}},        {"exuse", {{"rounds", "21"}}},   {"exuse", {{"delay", "-1"}}},
        {"exuse", {{"rounds", "3 "}}},       {"init", {{"uses", "many"}}},    {"init-pin", {{"lock", "0"}}},
        {"reinit", {{"uses", "-1"}}},
        {"init-pin", {{"bundle", "99"}}},    {"identity-link", {{"remote", ""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(side.prepareNamed(row.name, row.values, std::nullopt), std::optional<bool>(false));
        // The run prepared before stays as it was.
        EXPECT_EQ(side.peer().setup().waitRounds, 2);
    }
    EXPECT_EQ(side.prepareNamed("no-such-run", {}, std::nullopt), std::nullopt);
    // Without a second server an identity link needs the server it names.
    EXPECT_EQ(side.prepareNamed("identity-link", {}, std::nullopt), std::optional<bool>(false));
}

// The server moves on from the live identity it holds, one way or the
// other; an erased one stays as it was, and with no live identity, or a way
// it does not know, nothing changes.
TEST(RefRunCatalogue, MovingOnLeavesTheServerWithAnotherIdentityOrAnotherHistory) {
    PeerIdentity live;
    live.uid = Bytes{1, 2, 3};
    live.anticopy = {Bytes{4, 5}, Bytes{6}};
    PeerIdentity erased = live;
    erased.uid = Bytes{9, 9};
    erased.erased = true;
    struct Row {
        RefProtocolSide::Values values;
        Bytes uid;
        std::vector<Bytes> anticopy;
    };
    const Row rows[] = {
        {{}, Bytes{1, 2, 3 ^ 0x5A}, {Bytes{4, 5}, Bytes{6}}},
        {{{"how", "reinit"}}, Bytes{1, 2, 3 ^ 0x5A}, {Bytes{4, 5}, Bytes{6}}},
        {{{"how", "change"}}, Bytes{1, 2, 3}, {Bytes{4 ^ 0x5A, 5}, Bytes{6 ^ 0x5A}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.values));
        RefPeerProtocolSide side;
        side.peer().adoptIdentities({live, erased});
        ASSERT_EQ(side.prepareNamed("move-on", row.values, Bytes{1}), std::optional<bool>(true));
        ASSERT_EQ(side.peer().identities().size(), 2U);
        EXPECT_EQ(side.peer().identities()[0].uid, row.uid);
        EXPECT_EQ(side.peer().identities()[0].anticopy, row.anticopy);
        EXPECT_EQ(side.peer().identities()[1].uid, erased.uid);
        EXPECT_EQ(side.peer().identities()[1].anticopy, erased.anticopy);
        EXPECT_FALSE(side.peer().setup().bindingKey);
    }
    RefPeerProtocolSide side;
    side.peer().adoptIdentities({live});
    EXPECT_EQ(side.prepareNamed("move-on", {{"how", "erase"}}, std::nullopt), std::optional<bool>(false));
    EXPECT_EQ(side.peer().identities()[0].uid, live.uid);
    side.peer().adoptIdentities({erased});
    EXPECT_EQ(side.prepareNamed("move-on", {}, std::nullopt), std::optional<bool>(false));
    EXPECT_EQ(side.peer().identities()[0].uid, erased.uid);
}

TEST(RefRunCatalogue, ASignInIsRefusedOnlyForARunWhoseCodeWasWrong) {
    RefPeerProtocolSide side;
    EXPECT_FALSE(side.refusal(Base64::encode(Bytes{1, 2, 3})));
    EXPECT_FALSE(side.refusal("not base64 !"));
}

}  // namespace
}  // namespace vorn
