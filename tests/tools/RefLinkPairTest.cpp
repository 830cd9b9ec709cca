#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "RefLinkPair.h"
#include "core/VornCoreChars.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/records/VornCoreIdRecord.h"
#include "env/VornServiceRecord.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"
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
        const bool opened = takesCode(at, code);
        if (!opened) {
            ADD_FAILURE() << "the open failed: " << side->peer().lastFailure();
        }
        return opened;
    }
    // The same for a code that may be wrong: whether this sign-in sent a
    // value of it that the server took.
    bool takesCode(PairInstallation& at, const std::string& code) {
        const std::size_t judged = side->peer().factorVerdicts().size();
        at.enters(code);
        runOn(at, "open-pin");
        const auto& verdicts = side->peer().factorVerdicts();
        return side->peer().completed() && at.screens->finished().value_or(false) && verdicts.size() > judged &&
               verdicts.back().proved;
    }
    // Each installation with the code it has before the link (the first
    // with a plain identity where it has none); both enter the code the pair
    // keeps, the second one's when it had one, else the first's.
    std::string codesBeforeTheLink(const std::optional<std::string>& ofFirst, const std::optional<std::string>& ofSecond) {
        if (ofFirst) {
            withCode(first, *ofFirst);
        } else {
            runOn(first, "init");
        }
        if (ofSecond) {
            withCode(second, *ofSecond);
        }
        const std::string code = ofSecond.value_or(ofFirst.value_or(""));
        first.enters(code);
        second.enters(code);
        return code;
    }
    // A link that goes through: the second then holds the code, which the
    // next link asks there.
    void linkKeepingTheCodeOnTheSecond() {
        const Linked before = link();
        ASSERT_TRUE(before.second);
        ASSERT_EQ(first.screens->finished(), std::optional<bool>(true)) << first.shown();
        ASSERT_EQ(second.screens->finished(), std::optional<bool>(true)) << second.shown();
        first.workflow->forgetCodes();
        second.enters("2580");
    }
    // A sign-in without a personal code: whether it went through.
    bool opensPlain(PairInstallation& at) {
        runOn(at, "open");
        const bool opened = side->peer().completed() && at.screens->finished().value_or(false);
        if (!opened) {
            ADD_FAILURE() << "the open failed: " << side->peer().lastFailure();
        }
        return opened;
    }
};

// Where the user's personal code is before the link: the first knows it,
// the second, both the same, or each its own.
struct CodeRow {
    const char* name;
    std::optional<std::string> first;
    std::optional<std::string> second;
};

class RefLinkWithCode : public RefLinkPairTest, public ::testing::WithParamInterface<CodeRow> {};

TEST_P(RefLinkWithCode, BothSidesSayTheLinkWentThroughAndTheCodeOpensOnBoth) {
    const CodeRow& row = GetParam();
    // The pair keeps one personal code: the second one's when it had one
    // (the second verifies it and sends its factors, the first one's own
    // gives way to them), else the first's. The user enters it wherever the
    // link asks for it.
    const std::string code = codesBeforeTheLink(row.first, row.second);
    const Linked linked = link();
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    const auto state = roomState();
    EXPECT_EQ(state["peerFailure"].get<std::string>(), "") << state.dump();
    // Both tell the user the link went through.
    EXPECT_EQ(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    EXPECT_EQ(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    EXPECT_EQ(linked.first.getVornFinalAction(), std::optional<VornFinalActionType>(VornFinalActionType::BACK_TO_CALLER));
    // That code opens on both installations afterwards; one that gave way opens on neither.
    EXPECT_TRUE(opensWithCode(first, code)) << first.shown();
    EXPECT_TRUE(opensWithCode(second, code)) << second.shown();
    if (row.first && *row.first != code) {
        EXPECT_FALSE(takesCode(first, *row.first)) << first.shown();
        EXPECT_FALSE(takesCode(second, *row.first)) << second.shown();
    }
}

INSTANTIATE_TEST_SUITE_P(Pair, RefLinkWithCode,
                         ::testing::Values(CodeRow{"OnTheFirst", "2580", std::nullopt},
                                           CodeRow{"OnTheSecond", std::nullopt, "2580"},
                                           CodeRow{"OnBoth", "2580", "2580"},
                                           CodeRow{"EachItsOwn", "2580", "1379"}),
                         [](const ::testing::TestParamInfo<CodeRow>& info) { return std::string(info.param.name); });

// A failed link leaves a new second as it was: the server made it an
// identity in place for the link, and its set-up commands (the workspace,
// the proofing, the portal) came with that identity and go with it; the
// first keeps its own.
TEST_F(RefLinkPairTest, AFailedLinkLeavesANewSecondWithoutTheServersSetUpCommands) {
    side->pushSetupCommands(server.httpsBase());
    withCode(first, "2580");
    const auto commandsOf = [](PairInstallation& at) {
        std::lock_guard lock(at.store->getStoreLock());
        return at.store->getBrowserControl().size();
    };
    const std::size_t firstsCommands = commandsOf(first);
    ASSERT_EQ(firstsCommands, 3U);
    // The services the second keeps of that server, and of another one.
    std::string serverSpid;
    {
        std::lock_guard lock(first.store->getStoreLock());
        ASSERT_FALSE(first.store->getMemory().empty());
        serverSpid = VornCoreChars::toUtf8(first.store->getMemory().front()->getSpid()).value_or("");
    }
    ASSERT_FALSE(serverSpid.empty());
    const auto service = [&](const std::string& name, const std::string& scope) {
        auto record = second.tables->newService();
        record->setName(name);
        record->setScope(scope);
        second.tables->insertOrUpdateService(record);
    };
    service("portal", serverSpid);
    service("elsewhere", "other.example");
    first.enters("9999");
    const Linked linked = link();
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    EXPECT_NE(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    EXPECT_NE(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    EXPECT_EQ(commandsOf(second), 0U);
    EXPECT_EQ(commandsOf(first), firstsCommands);
    // The withdrawn server's services went with its commands; another server's stay.
    std::vector<std::string> services;
    for (const auto& kept : second.tables->getServices()) {
        services.push_back(kept->getName().value_or(""));
    }
    EXPECT_EQ(services, std::vector<std::string>{"elsewhere"});
    // Nor does the stored container hold them.
    second.store->switchOff();
    second.store->switchOn();
    EXPECT_EQ(commandsOf(second), 0U);
}

// A pair linked once: the second holds the personal code, which the next
// link asks there.
class RefLinkLinkedOnce : public RefLinkPairTest {
protected:
    void linkOnce() {
        withCode(first, "2580");
        linkKeepingTheCodeOnTheSecond();
    }
};

// The other side's end reaches the question or the keyboard that asks on
// the second: while its user answers, the second looks at the room each
// waiting delay, and the look that finds the first one's cancel closes what
// asks and ends the link as that cancel. What the user would have entered
// is never sent: the server judges no code of this link, nothing counts
// against the code's lock, both keep their factors and open as before.
class RefLinkEndedWhileAsking : public RefLinkLinkedOnce, public ::testing::WithParamInterface<bool> {};

TEST_P(RefLinkEndedWhileAsking, TheLookThatFindsTheFirstsCancelEndsTheSecondAndNoCodeIsSent) {
    const bool atKeyboard = GetParam();
    linkOnce();
    ASSERT_FALSE(HasFatalFailure());
    const std::string firstBefore = first.factors();
    const std::string secondBefore = second.factors();
    const std::size_t verdicts = side->peer().factorVerdicts().size();
    bool closed = false;
    bool roomTold = false;
    (atKeyboard ? second.screens->onKeyboard : second.screens->onQuestion) = [&] {
        // The user cancels on the first (its Cancel recalls the link) and its next round tells the room.
        first.workflow->setRecallConfirmReplica(true);
        roomTold = awaitRoom([](const nlohmann::json& r) { return r["firstGone"] == "NAU"; });
        closed = second.screens->looks(3);
    };
    const Linked linked = link();
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    EXPECT_TRUE(roomTold) << roomState().dump();
    EXPECT_TRUE(closed) << second.shown();
    EXPECT_EQ(second.screens->looksMade.load(), 1);
    EXPECT_EQ(second.screens->watchMillis.load(), 1000);
    EXPECT_NE(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    EXPECT_NE(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    EXPECT_NE(second.shown().find("The other device cancelled."), std::string::npos) << second.shown();
    // No code of this link reached the server, and none counted against the lock.
    EXPECT_EQ(side->peer().factorVerdicts().size(), verdicts);
    EXPECT_EQ(first.factors(), firstBefore);
    EXPECT_EQ(second.factors(), secondBefore);
    EXPECT_TRUE(opensWithCode(first, "2580")) << first.shown();
    EXPECT_TRUE(opensWithCode(second, "2580")) << second.shown();
}

INSTANTIATE_TEST_SUITE_P(Pair, RefLinkEndedWhileAsking, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AtTheKeyboard" : "AtTheQuestion");
                         });

// Where, around the second's looks at the room while its question or
// keyboard asks, the user acts: before any look is sent, while a look's
// answer is still at the server, once a look found the link standing, or
// once one found it ended by the first one's cancel.
enum class LookPoint : std::uint8_t { BEFORE_A_LOOK, WHILE_A_LOOK_IS_OUT, AFTER_A_LOOK_SAYS_IT_LIVES, AFTER_A_LOOK_SAYS_IT_ENDED };

// What the user does there: Cancel on either side (the first's recalls the
// link, the second's answers what asks), or the program ends on either side
// (it recalls the link and closes every question and keyboard of its
// screens for good, as the desktop does when it is told to end).
struct LookAct {
    const char* name;
    PeerMeetingRoom::Side side;
    bool programEnds;
};

struct LookRow {
    LookPoint point;
    LookAct act;
    bool atKeyboard;
};

class RefLinkActsAroundTheLooks : public RefLinkLinkedOnce, public ::testing::WithParamInterface<LookRow> {
protected:
    // The act, on its side.
    void act(const LookAct& what, bool atKeyboard) {
        PairInstallation& at = what.side == PeerMeetingRoom::Side::PRIMARY ? first : second;
        if (what.side == PeerMeetingRoom::Side::PRIMARY || what.programEnds) {
            at.workflow->setRecallConfirmReplica(true);
        }
        if (what.programEnds) {
            at.screens->closedForGood = true;
        } else if (what.side == PeerMeetingRoom::Side::SECONDARY) {
            // The second's user cancels what asks there.
            if (atKeyboard) {
                at.enters(std::nullopt);
            } else {
                at.screens->confirms = false;
            }
        }
    }
    // The first's recall reached the room.
    bool roomHeardTheFirst() {
        return awaitRoom([](const nlohmann::json& r) { return r["firstGone"] == "NAU"; });
    }
    // While the second's next look is at the server (its answer not yet
    // made), `then` runs, once.
    void whileTheNextLookIsOut(std::function<void()> then) {
        auto once = std::make_shared<std::function<void()>>(std::move(then));
        room->room().injectAt(
            PeerMeetingRoom::Side::SECONDARY,
            [once](const PeerMeetingRoom::Message& sent) {
                const bool look = std::any_of(sent.records.begin(), sent.records.end(), [](const std::shared_ptr<VornCoreActionRecord>& record) {
                    return record && record->getAction() == VornObjectMethod::VOM_VORN_LOCAL_LINK_WAIT;
                });
                if (look && *once) {
                    std::exchange(*once, nullptr)();
                }
                return false;  // the room answers it as it stands
            },
            PeerMeetingRoom::Message());
    }
};

TEST_P(RefLinkActsAroundTheLooks, BothSidesEndAsTheFirstActSaysAndNeitherStoreChanges) {
    const LookRow& row = GetParam();
    linkOnce();
    ASSERT_FALSE(HasFatalFailure());
    const std::string firstBefore = first.factors();
    const std::string secondBefore = second.factors();
    const std::size_t verdicts = side->peer().factorVerdicts().size();
    const bool byTheFirst = row.act.side == PeerMeetingRoom::Side::PRIMARY;
    // The first one's end is what the second hears first where a look found
    // it before the act, or where the act is the first one's.
    const bool firstEndsIt = byTheFirst || row.point == LookPoint::AFTER_A_LOOK_SAYS_IT_ENDED;
    bool heard = true;
    std::vector<bool> found;
    (row.atKeyboard ? second.screens->onKeyboard : second.screens->onQuestion) = [&] {
        switch (row.point) {
            case LookPoint::BEFORE_A_LOOK: act(row.act, row.atKeyboard); break;
            case LookPoint::WHILE_A_LOOK_IS_OUT:
                whileTheNextLookIsOut([&] { act(row.act, row.atKeyboard); });
                found.push_back(second.screens->looks(1));
                break;
            case LookPoint::AFTER_A_LOOK_SAYS_IT_LIVES:
                found.push_back(second.screens->looks(1));
                act(row.act, row.atKeyboard);
                break;
            case LookPoint::AFTER_A_LOOK_SAYS_IT_ENDED:
                first.workflow->setRecallConfirmReplica(true);
                heard = roomHeardTheFirst();
                found.push_back(second.screens->looks(1));
                act(row.act, row.atKeyboard);
                return;
        }
        if (byTheFirst) {
            // The screens go on looking while the question or keyboard stays.
            heard = roomHeardTheFirst();
            found.push_back(second.screens->looks(1));
        }
    };
    const Linked linked = link();
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    EXPECT_TRUE(heard) << roomState().dump();
    // Each look before the first one's end reached the room found the link
    // standing; the one after it found it ended, and no look followed.
    std::vector<bool> expected;
    if (row.point != LookPoint::BEFORE_A_LOOK && row.point != LookPoint::AFTER_A_LOOK_SAYS_IT_ENDED) {
        expected.push_back(false);
    }
    if (firstEndsIt) {
        expected.push_back(true);
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(second.screens->looksMade.load(), static_cast<int>(expected.size()));
    // Neither says the link went through; the side that did not end it says the other did.
    EXPECT_NE(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    EXPECT_NE(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    const auto saysTheOtherCancelled = [](const PairInstallation& at) {
        return at.shown().find("The other device cancelled.") != std::string::npos;
    };
    EXPECT_EQ(saysTheOtherCancelled(second), firstEndsIt) << second.shown();
    EXPECT_EQ(saysTheOtherCancelled(first), !firstEndsIt) << first.shown();
    // No code of this link reached the server; both stores are as before and the code opens on both.
    EXPECT_EQ(side->peer().factorVerdicts().size(), verdicts);
    EXPECT_EQ(first.factors(), firstBefore);
    EXPECT_EQ(second.factors(), secondBefore);
    for (auto* at : {&first, &second}) {
        at->screens->closedForGood = false;
        at->workflow->setRecallConfirmReplica(false);
    }
    EXPECT_TRUE(opensWithCode(first, "2580")) << first.shown();
    EXPECT_TRUE(opensWithCode(second, "2580")) << second.shown();
}

std::vector<LookRow> lookRows() {
    const std::vector<LookAct> acts{
        {"TheFirstCancels", PeerMeetingRoom::Side::PRIMARY, false},
        {"TheFirstsProgramEnds", PeerMeetingRoom::Side::PRIMARY, true},
        {"TheSecondCancels", PeerMeetingRoom::Side::SECONDARY, false},
        {"TheSecondsProgramEnds", PeerMeetingRoom::Side::SECONDARY, true},
    };
    std::vector<LookRow> rows;
    for (const LookPoint point : {LookPoint::BEFORE_A_LOOK, LookPoint::WHILE_A_LOOK_IS_OUT, LookPoint::AFTER_A_LOOK_SAYS_IT_LIVES,
                                  LookPoint::AFTER_A_LOOK_SAYS_IT_ENDED}) {
        for (const LookAct& what : acts) {
            for (const bool atKeyboard : {false, true}) {
                rows.push_back({point, what, atKeyboard});
            }
        }
    }
    return rows;
}

std::string lookRowName(const ::testing::TestParamInfo<LookRow>& info) {
    static const char* const points[] = {"BeforeALook", "WhileALooksAnswerIsOut", "AfterALookSaysItLives",
                                         "AfterALookSaysItEnded"};
    return std::string(points[static_cast<int>(info.param.point)]) + "_" + info.param.act.name + "_" +
           (info.param.atKeyboard ? "AtTheKeyboard" : "AtTheQuestion");
}

INSTANTIATE_TEST_SUITE_P(Pair, RefLinkActsAroundTheLooks, ::testing::ValuesIn(lookRows()), lookRowName);

// Nobody acts: the look finds the link standing, the user then answers, and
// the link goes on from where the look left it, through on both.
class RefLinkLooksAndGoesOn : public RefLinkLinkedOnce, public ::testing::WithParamInterface<bool> {};

TEST_P(RefLinkLooksAndGoesOn, ALookThatFindsTheLinkStandingLeavesItsRoundAsItWas) {
    const bool atKeyboard = GetParam();
    linkOnce();
    ASSERT_FALSE(HasFatalFailure());
    bool closed = true;
    (atKeyboard ? second.screens->onKeyboard : second.screens->onQuestion) = [&] { closed = second.screens->looks(1); };
    const Linked linked = link();
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    EXPECT_FALSE(closed);
    EXPECT_EQ(second.screens->looksMade.load(), 1);
    EXPECT_EQ(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    EXPECT_EQ(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    EXPECT_TRUE(opensWithCode(first, "2580")) << first.shown();
    EXPECT_TRUE(opensWithCode(second, "2580")) << second.shown();
}

INSTANTIATE_TEST_SUITE_P(Pair, RefLinkLooksAndGoesOn, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AtTheKeyboard" : "AtTheQuestion");
                         });

// Where the user enters the personal code during the link, and where the
// other side waits meanwhile: its working display says the code is entered
// on the other device while the keyboard shows there, and does not say it
// again once the code was entered. With a code on both the second verifies
// with its own, and the server tells the first so.
struct WaitRow {
    const char* name;
    std::optional<std::string> first;
    std::optional<std::string> second;
    std::optional<PeerMeetingRoom::Side> entersCode;
    bool otherSays;
};

class RefLinkWaitsForTheOtherCode : public RefLinkPairTest, public ::testing::WithParamInterface<WaitRow> {};

TEST_P(RefLinkWaitsForTheOtherCode, TheWaitingSideSaysWhereTheCodeIsEnteredWhileItsKeyboardShows) {
    const WaitRow& row = GetParam();
    codesBeforeTheLink(row.first, row.second);
    int keyboards = 0;
    bool ownSays = false;
    bool otherSays = false;
    // How often the waiting side had said it when the keyboard showed.
    std::int32_t toldAtKeyboard = 0;
    for (auto* at : {&first, &second}) {
        PairInstallation* other = at == &first ? &second : &first;
        at->screens->onKeyboard = [&, at, other] {
            ++keyboards;
            EXPECT_EQ(at->side, row.entersCode);
            ownSays = at->screens->saysOtherCode();
            // The other side is held in its wait until this one moves on.
            otherSays = row.otherSays ? other->screens->awaitOtherCode() : other->screens->saysOtherCode();
            toldAtKeyboard = other->screens->otherCodeTold();
        };
    }
    const Linked linked = link();
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    EXPECT_EQ(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    EXPECT_EQ(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    EXPECT_EQ(keyboards, row.entersCode ? 1 : 0);
    EXPECT_FALSE(ownSays);
    EXPECT_EQ(otherSays, row.otherSays);
    // Only the waiting side ever said it, and the word is gone once the wait is over.
    for (auto* at : {&first, &second}) {
        const bool waits = row.otherSays && row.entersCode != at->side;
        EXPECT_EQ(at->screens->otherCodeTold() > 0, waits) << (at == &first ? "first" : "second");
        EXPECT_FALSE(at->screens->saysOtherCode()) << (at == &first ? "first" : "second");
        if (waits) {
            EXPECT_EQ(at->screens->otherCodeTold(), toldAtKeyboard) << "said again after the code was entered";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pair, RefLinkWaitsForTheOtherCode,
    ::testing::Values(WaitRow{"OnTheFirst", "2580", std::nullopt, PeerMeetingRoom::Side::PRIMARY, true},
                      WaitRow{"OnTheSecond", std::nullopt, "2580", PeerMeetingRoom::Side::SECONDARY, true},
                      WaitRow{"OnBoth", "2580", "2580", PeerMeetingRoom::Side::SECONDARY, true},
                      WaitRow{"Nowhere", std::nullopt, std::nullopt, std::nullopt, false}),
    [](const ::testing::TestParamInfo<WaitRow>& info) { return std::string(info.param.name); });

// How a link fails, and where: the user at either window, or the server at
// one step of either side. Whichever it is, neither installation says the
// link went through, both keep their local factors as they were before it,
// the personal code opens on both as before, and the server keeps only the
// identities it had.
struct FailRow {
    const char* name;
    std::function<void(RefLinkPair&, RefLinkPair::LinkScript&)> fails;
    // A wrong personal code was entered on this side: it counts against the
    // code's lock like any other, the rest stays as it was.
    std::optional<PeerMeetingRoom::Side> wrongCode = std::nullopt;
};

// Where the pair starts from: the second new, both already linked once
// (both hold the first one's personal code), or the second with an identity
// and a personal code of its own (the code the link asks for there). The
// first has an identity, with a personal code unless the start says none.
struct SecondStart {
    const char* name;
    bool linkedBefore;
    const char* ownCode = nullptr;
    const char* firstCode = "2580";
};

// The stored factors without the personal code's failure count and time of last attempt.
std::string withoutTimeLocks(const std::string& factors) {
    static const std::regex timeLock(R"(timeLock=\{[^}]*\})");
    return std::regex_replace(factors, timeLock, "timeLock");
}
// The stored factors a value a line, so that a difference shows where it is.
std::string byValue(const std::string& factors) {
    static const std::regex next(R"(,([a-zA-Z]+=))");
    return std::regex_replace(factors, next, ",\n$1");
}

class RefLinkFailing : public RefLinkPairTest, public ::testing::WithParamInterface<std::tuple<FailRow, SecondStart>> {};

TEST_P(RefLinkFailing, NeitherSideSaysItWentThroughBothKeepTheirFactorsAndTheCodesOpenAsBefore) {
    const auto& [row, start] = GetParam();
    if (start.firstCode) {
        withCode(first, start.firstCode);
    } else {
        runOn(first, "init");
        ASSERT_TRUE(side->peer().completed()) << side->peer().lastFailure();
    }
    if (start.linkedBefore) {
        linkKeepingTheCodeOnTheSecond();
        ASSERT_FALSE(HasFatalFailure());
    }
    if (start.ownCode) {
        withCode(second, start.ownCode);
    }
    const std::string firstBefore = first.factors();
    const std::string secondBefore = second.factors();
    const auto identitiesBefore = roomState()["identities"];
    LinkScript script;
    row.fails(*this, script);
    const Linked linked = link(script);
    EXPECT_FALSE(pauses->hung);
    // The server failed the link where the row says.
    EXPECT_EQ(room->room().unusedInjections(), 0U);
    const auto state = roomState();
    EXPECT_NE(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    if (linked.second) {
        EXPECT_NE(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    }
    for (auto* at : {&first, &second}) {
        const std::string& before = at == &first ? firstBefore : secondBefore;
        if (row.wrongCode == at->side) {
            EXPECT_EQ(byValue(withoutTimeLocks(at->factors())), byValue(withoutTimeLocks(before)));
            EXPECT_NE(at->factors().find(R"(spFailureCount="1")"), std::string::npos) << at->factors();
        } else {
            EXPECT_EQ(byValue(at->factors()), byValue(before)) << (at == &first ? "first" : "second");
        }
    }
    // The server keeps no identity made for the link.
    EXPECT_EQ(state["identities"], identitiesBefore) << state.dump();
    if (start.firstCode) {
        EXPECT_TRUE(opensWithCode(first, start.firstCode)) << first.shown();
    } else {
        EXPECT_TRUE(opensPlain(first)) << first.shown();
    }
    if (start.linkedBefore) {
        EXPECT_TRUE(opensWithCode(second, "2580")) << second.shown();
    }
    if (start.ownCode) {
        EXPECT_TRUE(opensWithCode(second, start.ownCode)) << second.shown();
    }
}

using Side = PeerMeetingRoom::Side;
using Sent = PeerMeetingRoom::Message;

// A side's message at one step of the link, as the room gets it.
bool statusIs(const Sent& sent, const char* status) {
    for (const auto& record : sent.records) {
        if (record && record->isActionParameter(VornObjectParameter::VOMP_R_STATUS)) {
            return record->getExtObjectStatus(VornObjectParameter::VOMP_R_STATUS).getValue() == std::string_view(status);
        }
    }
    return false;
}
bool carries(const Sent& sent, VornObjectParameter name) {
    return std::any_of(sent.records.begin(), sent.records.end(),
                       [&](const auto& record) { return record && record->isActionParameter(name); });
}
bool hasStatus(const Sent& sent) { return carries(sent, VornObjectParameter::VOMP_R_STATUS); }

// One step of a side: what its message there holds, from which starts the
// link takes it (the personal code is asked on the side that holds it: the
// first of a new pair, the second of a pair linked once), and whether a
// failure status there ends the link (at some steps a side takes any status
// but the few that end it as the other side's not being there yet, and goes on).
struct Step {
    const char* name;
    Side side;
    std::function<bool(const Sent&)> at;
    bool fromNew = true;
    bool fromLinked = true;
    // The side's wait there ends only on codes of its own: a "KO" is none of
    // them, and the side asks again as after an answer without news
    // (RefLinkWaitsOnKo).
    bool koEnds = true;
};

// The steps of the first installation (the room's primary side) and of the
// second (the one that reads the code), in the order a link takes them, up
// to the second's last word before it says the link went through.
const std::vector<Step>& steps() {
    using ObjParam = VornObjectParameter;
    static const std::vector<Step> all{
        {"FirstOpensTheRoom", Side::PRIMARY, [](const Sent& s) { return carries(s, ObjParam::VOMP_MEETING_ROOM_ID); }},
        // The wait for the second ends on the room's failure codes; any other status is "nobody entered yet".
        {"FirstAwaitsTheSecond", Side::PRIMARY,
         [](const Sent& s) { return !hasStatus(s) && !carries(s, ObjParam::VOMP_MEETING_ROOM_ID); }, true, true, false},
        {"FirstProvesTheSecret", Side::PRIMARY, [](const Sent& s) { return carries(s, ObjParam::VOMP_VSP_VALUE_PK); }},
        // The wait for the second's objects ends on its own codes; without a secondary status it asks again ("WFC").
        {"FirstConfirmsTheRoom", Side::PRIMARY, [](const Sent& s) { return statusIs(s, "MRR"); }, true, true, false},
        {"FirstAwaitsTheSecondsFactors", Side::PRIMARY, [](const Sent& s) { return statusIs(s, "WFC"); }, true, true,
         false},
        {"FirstVerifiesItsCode", Side::PRIMARY, [](const Sent& s) { return statusIs(s, "DLV"); }, true, false},
        {"FirstConfirmsTheVerification", Side::PRIMARY, [](const Sent& s) { return statusIs(s, "COR"); }},
        {"SecondAsksForTheLink", Side::SECONDARY,
         [](const Sent& s) { return !hasStatus(s) && !carries(s, ObjParam::VOMP_MEETING_ROOM_ID); }},
        {"SecondEntersTheRoom", Side::SECONDARY, [](const Sent& s) { return carries(s, ObjParam::VOMP_MEETING_ROOM_ID); }},
        {"SecondConfirmsTheRoom", Side::SECONDARY, [](const Sent& s) { return statusIs(s, "MRC"); }, true, true, false},
        {"SecondSendsItsObjects", Side::SECONDARY, [](const Sent& s) { return statusIs(s, "AU"); }, true, false},
        {"SecondVerifiesItsCode", Side::SECONDARY, [](const Sent& s) { return statusIs(s, "DLV"); }, false, true, false},
        {"SecondConfirmsItsCode", Side::SECONDARY, [](const Sent& s) { return statusIs(s, "COR"); }, false, true},
        {"SecondAwaitsTheFirst", Side::SECONDARY, [](const Sent& s) { return statusIs(s, "WFC"); }},
    };
    return all;
}

// How the server fails a side at a step: it answers a failure status, or it
// ends the side's exchange with its error (the side is gone for the other).
struct Failure {
    const char* name;
    std::function<PeerMeetingRoom::Message()> answer;
};
const std::vector<Failure>& failures() {
    static const std::vector<Failure> all{
        {"IsToldKO", [] { Sent m; m.records.push_back(PeerMeetingRoom::status("KO")); return m; }},
        {"IsCutOff", [] { Sent m; m.endWith = "ERR"; return m; }},
    };
    return all;
}

using Case = std::tuple<FailRow, SecondStart>;

const SecondStart secondNew{"SecondNew", false};
const SecondStart linkedBefore{"LinkedBefore", true};
const SecondStart ownCode{"SecondWithItsOwnCode", false, "1379"};
// The first without a personal code: the second new (the link asks for no
// code anywhere), or with a code of its own (asked there, as from `ownCode`).
const SecondStart neitherCode{"NeitherHasACode", false, nullptr, nullptr};
const SecondStart onlySecondCode{"OnlyTheSecondHasACode", false, "1379", nullptr};

// What the user does at either window. A new second knows no personal code.
std::vector<Case> userCases(Side side) {
    if (side == Side::PRIMARY) {
        std::vector<Case> cases;
        for (const SecondStart& start : {secondNew, linkedBefore, ownCode, neitherCode, onlySecondCode}) {
            cases.emplace_back(FailRow{"TheFirstCancelsWhileItsCodeShows",
                                       [](RefLinkPair& t, RefLinkPair::LinkScript& s) {
                                           s.scans = false;
                                           s.whileShown = [&t] { EXPECT_TRUE(t.first.screens->cancelCode()); };
                                       }},
                               start);
            cases.emplace_back(
                FailRow{"TheFirstCancelsOnceTheSecondEntered",
                        [](RefLinkPair& t, RefLinkPair::LinkScript& s) {
                            // The first is told nobody entered, whoever did: it keeps showing its code.
                            s.whileShown = [&t] { t.room->holdFirst(true); };
                            s.meanwhile = [&t] {
                                EXPECT_TRUE(t.awaitRoom(
                                    [](const nlohmann::json& r) { return r["secondRounds"].get<int>() >= 2; }));
                                EXPECT_TRUE(t.first.screens->cancelCode());
                            };
                        }},
                start);
        }
        // A pair linked once asks the second for the code, not the first.
        cases.emplace_back(
            FailRow{"TheFirstCancelsItsCode", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.first.enters(std::nullopt); }},
            secondNew);
        cases.emplace_back(FailRow{"AWrongCodeOnTheFirst", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.first.enters("9999"); },
                                   Side::PRIMARY},
                           secondNew);
        return cases;
    }
    std::vector<Case> cases{
        {FailRow{"TheSecondSaysNo", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.screens->confirms = false; }},
         secondNew},
        {FailRow{"TheSecondSaysNo", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.screens->confirms = false; }},
         linkedBefore},
        {FailRow{"TheSecondCancelsItsCode", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.enters(std::nullopt); }},
         linkedBefore},
        {FailRow{"TheSecondSaysNo", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.screens->confirms = false; }},
         ownCode},
        {FailRow{"TheSecondCancelsItsCode", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.enters(std::nullopt); }},
         ownCode},
        {FailRow{"AWrongCodeOnTheSecond", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.enters("9999"); },
                 Side::SECONDARY},
         linkedBefore},
    };
    // From a first without a code: the second says no, and where it has a
    // code of its own it cancels it or enters a wrong one.
    const FailRow saysNo{"TheSecondSaysNo",
                         [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.screens->confirms = false; }};
    cases.emplace_back(saysNo, neitherCode);
    cases.emplace_back(saysNo, onlySecondCode);
    cases.emplace_back(FailRow{"TheSecondCancelsItsCode",
                               [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.enters(std::nullopt); }},
                       onlySecondCode);
    cases.emplace_back(FailRow{"AWrongCodeOnTheSecond", [](RefLinkPair& t, RefLinkPair::LinkScript&) { t.second.enters("9999"); },
                               Side::SECONDARY},
                       onlySecondCode);
    return cases;
}

// Each side's cases: the user's, then every step of the side failed each
// way, from both starts (from a new second, the steps before it spoke).
std::vector<Case> casesOf(Side side) {
    std::vector<Case> cases = userCases(side);
    for (const Step& step : steps()) {
        if (step.side != side) {
            continue;
        }
        for (const Failure& failure : failures()) {
            if (!step.koEnds && std::string_view(failure.name) == "IsToldKO") {
                continue;  // the link goes on: RefLinkWaitsOnKo
            }
            static std::vector<std::string> names;  // the rows' names live as long as the table
            names.push_back(std::string(step.name) + failure.name);
            const FailRow row{names.back().c_str(), [step, failure](RefLinkPair& t, RefLinkPair::LinkScript&) {
                                  t.room->room().injectAt(step.side, step.at, failure.answer());
                              }};
            if (step.fromNew) {
                cases.emplace_back(row, secondNew);
            }
            if (step.fromLinked) {
                cases.emplace_back(row, linkedBefore);
            }
            // A new second with a code of its own is asked for it as a linked one is.
            if (step.fromNew && step.fromLinked) {
                cases.emplace_back(row, ownCode);
            }
            // It verifies its own code there as a linked one does.
            if (!step.fromNew && step.fromLinked) {
                cases.emplace_back(row, ownCode);
            }
            // Without a code on the first: a new second's link takes the
            // steps of a new pair but the first one's code (a step only a new
            // pair takes on the first), a second with its own code those of
            // a linked pair.
            const bool firstsCode = step.side == Side::PRIMARY && step.fromNew && !step.fromLinked;
            if (step.fromNew && !firstsCode) {
                cases.emplace_back(row, neitherCode);
            }
            if (step.fromLinked) {
                cases.emplace_back(row, onlySecondCode);
            }
        }
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(OnTheFirst, RefLinkFailing, ::testing::ValuesIn(casesOf(Side::PRIMARY)), caseName);
INSTANTIATE_TEST_SUITE_P(OnTheSecond, RefLinkFailing, ::testing::ValuesIn(casesOf(Side::SECONDARY)), caseName);

// The server's "KO" at a step whose wait does not end on it: the side asks
// again, the link goes through on both, and the code opens on both.
class RefLinkWaitsOnKo : public RefLinkPairTest, public ::testing::WithParamInterface<Step> {};

TEST_P(RefLinkWaitsOnKo, TheSideAsksAgainAndTheLinkGoesThrough) {
    const Step& step = GetParam();
    withCode(first, "2580");
    room->room().injectAt(step.side, step.at, failures().front().answer());
    const Linked linked = link();
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    EXPECT_EQ(room->room().unusedInjections(), 0U);
    EXPECT_EQ(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    EXPECT_EQ(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    EXPECT_TRUE(opensWithCode(first, "2580")) << first.shown();
    EXPECT_TRUE(opensWithCode(second, "2580")) << second.shown();
}

// Those of the steps above a new second takes (its poll for the room's
// confirmation, "MRC", among them), and the first's later wait.
std::vector<Step> stepsWaitingOnKo() {
    std::vector<Step> out;
    std::copy_if(steps().begin(), steps().end(), std::back_inserter(out),
                 [](const Step& s) { return !s.koEnds && s.fromNew; });
    // The wait for the acknowledgement ends only on "MET" or "MCT"; otherwise it asks for the factor again.
    out.push_back({"FirstAwaitsTheReplicaAck", Side::PRIMARY, [](const Sent& s) { return statusIs(s, "RFC"); }});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Pair, RefLinkWaitsOnKo, ::testing::ValuesIn(stepsWaitingOnKo()),
                         [](const ::testing::TestParamInfo<Step>& info) { return std::string(info.param.name); });

// The first of a new pair asks for the personal code, and its keyboard has
// no look at the room: the second's cancel meanwhile reaches the first only
// with the round after the code. That round ends the first as the second's
// cancel; the second stays new, and the first keeps its factors (the code's
// failure count and time of last attempt aside: the first sends the code
// entered there, as nothing told its keyboard of the cancel).
TEST_F(RefLinkPairTest, TheSecondsCancelWhileTheFirstsKeyboardShowsEndsTheFirstAtItsNextRound) {
    withCode(first, "2580");
    const std::string firstBefore = first.factors();
    bool roomTold = false;
    first.screens->onKeyboard = [&] {
        second.workflow->setRecallConfirmReplica(true);
        roomTold = awaitRoom([](const nlohmann::json& r) { return r["secondGone"] == "NAU"; });
    };
    const Linked linked = link();
    ASSERT_TRUE(linked.second);
    EXPECT_FALSE(pauses->hung);
    EXPECT_TRUE(roomTold) << roomState().dump();
    EXPECT_NE(first.screens->finished(), std::optional<bool>(true)) << first.shown();
    EXPECT_NE(second.screens->finished(), std::optional<bool>(true)) << second.shown();
    EXPECT_NE(first.shown().find("The other device cancelled."), std::string::npos) << first.shown();
    EXPECT_EQ(second.shown().find("The other device cancelled."), std::string::npos) << second.shown();
    EXPECT_EQ(byValue(withoutTimeLocks(first.factors())), byValue(withoutTimeLocks(firstBefore)));
    EXPECT_EQ(second.factors(), "");
    EXPECT_TRUE(opensWithCode(first, "2580")) << first.shown();
}

}  // namespace
}  // namespace vorn::test
