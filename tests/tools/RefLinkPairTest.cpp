#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "RefLinkPair.h"
#include "foundation/log/Log.h"
#include "foundation/log/PlatformLog.h"
#include "platform/log/StreamLogSink.h"

namespace vorn::test {
namespace {

class RefLinkPairTest : public RefLinkPair {
protected:
    RefLinkPairTest() {
        if (std::getenv("PAIR_LOG")) {
            LogSink::ref.set(std::make_shared<StreamLogSink>());
            Log::setImpl(std::make_shared<PlatformLog>());
            Log::setDebug(true);
        }
    }
    ~RefLinkPairTest() override {
        if (std::getenv("PAIR_LOG")) {
            Log::setDebug(false);
            Log::setImpl(nullptr);
            LogSink::ref.set(nullptr);
        }
    }

    // The installation's identity at the server and a personal code made there.
    void withCode(PairInstallation& at, const std::string& code) {
        at.enters(code);
        runOn(at, "init-pin");
        ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
        ASSERT_TRUE(at.screens->finished().value_or(false));
    }
    // A sign-in that asks for the personal code: whether the server took the code.
    bool opensWithCode(PairInstallation& at, const std::string& code) {
        at.enters(code);
        runOn(at, "open-pin");
        const bool opened = side->peer().completed() && at.screens->finished().value_or(false);
        if (!opened) {
            ADD_FAILURE() << "the open failed: " << side->peer().lastFailure();
        }
        return opened && !side->peer().factorVerdicts().empty() && side->peer().factorVerdicts().back().proved;
    }
};

// Where the user's personal code is before the link: the first knows it, the second, or both.
struct CodeRow {
    const char* name;
    std::optional<std::string> first;
    std::optional<std::string> second;
};

class RefLinkWithCode : public RefLinkPairTest, public ::testing::WithParamInterface<CodeRow> {};

TEST_P(RefLinkWithCode, BothSidesSayTheLinkWentThroughAndTheCodeOpensOnBoth) {
    const CodeRow& row = GetParam();
    if (row.first) {
        withCode(first, *row.first);
    } else {
        runOn(first, "init");
    }
    if (row.second) {
        withCode(second, *row.second);
    }
    const Linked linked = link();
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    const auto state = roomState();
    EXPECT_EQ(state["peerFailure"].get<std::string>(), "") << state.dump();
    // Both tell the user the link went through.
    EXPECT_EQ(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    EXPECT_EQ(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    EXPECT_EQ(linked.first.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    // The code the first knew opens on both installations afterwards.
    const std::string code = row.first.value_or(row.second.value_or(""));
    EXPECT_TRUE(opensWithCode(first, code)) << first.shown();
    EXPECT_TRUE(opensWithCode(second, code)) << second.shown();
}

INSTANTIATE_TEST_SUITE_P(Pair, RefLinkWithCode,
                         ::testing::Values(CodeRow{"OnTheFirst", "2580", std::nullopt},
                                           CodeRow{"OnTheSecond", std::nullopt, "2580"},
                                           CodeRow{"OnBoth", "2580", "2580"}),
                         [](const ::testing::TestParamInfo<CodeRow>& info) { return std::string(info.param.name); });

// One step of a link at which it fails, on either side, and how. Whichever
// it is, both installations say the link failed, their local factors are as
// they were before it, the personal code opens on the first as before, and
// the server keeps no identity for the second.
struct FailRow {
    const char* name;
    std::function<void(RefLinkPair&, RefLinkPair::LinkScript&)> fails;
    // A wrong personal code was entered: it counts against the code's lock
    // like any other, the rest stays as it was.
    bool wrongCode = false;
};

// The stored factors without the personal code's failure count and time of last attempt.
std::string withoutTimeLocks(const std::string& factors) {
    static const std::regex timeLock(R"(timeLock=\{[^}]*\})");
    return std::regex_replace(factors, timeLock, "timeLock");
}

class RefLinkFailing : public RefLinkPairTest, public ::testing::WithParamInterface<FailRow> {};

TEST_P(RefLinkFailing, BothSidesSaySoAndKeepTheirFactorsAndTheCodeOpensAsBefore) {
    withCode(first, "2580");
    const std::string firstBefore = first.factors();
    const std::string secondBefore = second.factors();
    LinkScript script;
    GetParam().fails(*this, script);
    const Linked linked = link(script);
    EXPECT_FALSE(pauses->hung);
    const auto state = roomState();
    EXPECT_EQ(state["peerFailure"].get<std::string>(), "") << state.dump();
    EXPECT_EQ(first.screens->finished(), std::optional<bool>(false)) << first.shown();
    if (linked.second) {
        EXPECT_EQ(second.screens->finished(), std::optional<bool>(false)) << second.shown();
    }
    if (GetParam().wrongCode) {
        EXPECT_EQ(withoutTimeLocks(first.factors()), withoutTimeLocks(firstBefore));
        EXPECT_NE(first.factors().find(R"(spFailureCount="1")"), std::string::npos) << first.factors();
    } else {
        EXPECT_EQ(first.factors(), firstBefore);
    }
    EXPECT_EQ(second.factors(), secondBefore);
    // The server keeps no identity for the second.
    EXPECT_EQ(state["identities"], 1) << state.dump();
    EXPECT_TRUE(opensWithCode(first, "2580")) << first.shown();
}

INSTANTIATE_TEST_SUITE_P(
    Pair, RefLinkFailing,
    ::testing::Values(
        FailRow{"TheFirstCancelsWhileItsCodeShows",
                [](RefLinkPair& t, RefLinkPair::LinkScript& s) {
                    s.scans = false;
                    s.whileShown = [&t] { EXPECT_TRUE(t.first.screens->cancelCode()); };
                }},
        FailRow{"TheFirstCancelsOnceTheSecondEntered",
                [](RefLinkPair& t, RefLinkPair::LinkScript& s) {
                    // The first is told nobody entered, whoever did: it keeps showing its code.
                    s.whileShown = [&t] { t.room->holdFirst(true); };
                    s.meanwhile = [&t] {
                        EXPECT_TRUE(t.awaitRoom([](const nlohmann::json& r) { return r["secondRounds"].get<int>() >= 2; }));
                        EXPECT_TRUE(t.first.screens->cancelCode());
                    };
                }},
        FailRow{"TheSecondSaysNo", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.screens->confirms = false; }},
        FailRow{"TheFirstCancelsItsCode", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.first.enters(std::nullopt); }},
        FailRow{"AWrongCodeOnTheFirst", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.first.enters("9999"); }, true}),
    [](const ::testing::TestParamInfo<FailRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn::test
