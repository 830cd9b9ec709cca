#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "RefLinkPair.h"

namespace vorn::test {
namespace {

using Msg = VornCoreMessageCode;

// A link that one side ends, and what each side tells its user then: its own
// user's cancel as such, the other side's end by its reason, read from what
// the room told it. Neither says the link went through.
struct OutcomeRow {
    const char* name;
    std::function<void(RefLinkPair&, RefLinkPair::LinkScript&)> ends;
    Msg first;
    Msg second;
};

class RefLinkOutcome : public RefLinkPair, public ::testing::WithParamInterface<OutcomeRow> {};

TEST_P(RefLinkOutcome, EachSideTellsTheEndByItsReason) {
    const OutcomeRow& row = GetParam();
    first.enters("2580");
    runOn(first, "init-pin");
    ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    LinkScript script;
    row.ends(*this, script);
    const Linked linked = link(script);
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    EXPECT_EQ(first.screens->finished(), std::optional<bool>(false)) << first.shown();
    EXPECT_EQ(second.screens->finished(), std::optional<bool>(false)) << second.shown();
    EXPECT_EQ(first.workflow->getVornCoreMessageCode(), std::optional<Msg>(row.first)) << first.shown();
    EXPECT_EQ(second.workflow->getVornCoreMessageCode(), std::optional<Msg>(row.second)) << second.shown();
    // Each side ended on what the room told it, never by running the room
    // out of rounds while it waited on.
    const auto state = roomState();
    EXPECT_LT(state["firstRounds"].get<int>(), RefMeetingRoom::ROUND_LIMIT) << state.dump();
    EXPECT_LT(state["secondRounds"].get<int>(), RefMeetingRoom::ROUND_LIMIT) << state.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Pair, RefLinkOutcome,
    ::testing::Values(
        OutcomeRow{"TheSecondSaysNo", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.screens->confirms = false; },
                   Msg::OTHER_DEVICE_CANCELLED, Msg::NOT_ACCPTED_BY_USER},
        OutcomeRow{"TheFirstCancelsOnceTheSecondEntered",
                   [](RefLinkPair& t, RefLinkPair::LinkScript& s) {
                       s.whileShown = [&t] { t.room->holdFirst(true); };
                       s.meanwhile = [&t] {
                           EXPECT_TRUE(
                               t.awaitRoom([](const nlohmann::json& r) { return r["secondRounds"].get<int>() >= 2; }));
                           EXPECT_TRUE(t.first.screens->cancelCode());
                       };
                   },
                   Msg::NOT_ACCPTED_BY_USER, Msg::OTHER_DEVICE_CANCELLED},
        OutcomeRow{"TheFirstCancelsItsCode", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.first.enters(std::nullopt); },
                   Msg::NOT_ACCPTED_BY_USER, Msg::OTHER_DEVICE_CANCELLED},
        OutcomeRow{"TheSecondCancelsWhileTheFirstEntersItsCode",
                   [](RefLinkPair& t, RefLinkPair::LinkScript&) {
                       t.first.screens->onKeyboard = [&t] {
                           // Cancel on the second's working page; the code is entered once the room knows.
                           t.second.workflow->setRecallConfirmReplica(true);
                           EXPECT_TRUE(t.awaitRoom([](const nlohmann::json& r) { return !r["secondGone"].is_null(); }));
                       };
                   },
                   Msg::OTHER_DEVICE_CANCELLED, Msg::NOT_ACCPTED_BY_USER},
        OutcomeRow{"AWrongCodeOnTheFirst", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.first.enters("9999"); },
                   Msg::WRONG_PERSONAL_CODE, Msg::WRONG_PERSONAL_CODE}),
    [](const ::testing::TestParamInfo<OutcomeRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn::test
