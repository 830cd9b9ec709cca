#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FakeScreenBinding.h"
#include "FakeScreenFlow.h"
#include "ScreensFixture.h"
#include "foundation/lang/VornRes.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenContext.h"
#include "platform/run/Sleeper.h"
#include "platform/storage/ResourceLoader.h"
#include "gui/screens/DialogDesk.h"

namespace vorn {
namespace {

using Result = DialogTicket::Result;

// Never reached in a passing run: no test waits on time.
constexpr auto WATCHDOG = std::chrono::seconds(20);

// The dialog desk over the headless host: the user sees the open dialog and
// taps its buttons; each question runs on a thread of its own, as a run's does.
class DialogDeskTest : public test::ScreensFixture {
protected:
    DialogDesk& desk() { return gui->screens().dialogs(); }

    // A blocking question "<name>?" with "No <name>" (0) and "Yes <name>" (1);
    // `builds` counts the times its markup was built.
    std::future<Result> ask(const std::string& name, std::atomic<int>* builds = nullptr,
                            DialogDesk::BlockingDialog dialog = {}) {
        return background([this, name, builds, dialog]() mutable {
            dialog.log = "question";
            dialog.build = [&] {
                if (builds) {
                    ++*builds;
                }
                const auto no = gui->screens().context().addButton("No " + name, 0, nullptr, std::nullopt);
                const auto yes = gui->screens().context().addButton("Yes " + name, 1, nullptr, std::nullopt);
                return "<p>" + name + "?</p>" + no->html() + yes->html();
            };
            return desk().runBlocking(dialog);
        });
    }
    // Until `count` questions wait behind the open one.
    bool waitQueued(std::int64_t count) {
        const auto until = std::chrono::steady_clock::now() + WATCHDOG;
        while (desk().queuedDialogs() < count) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }
    // A question the user sees.
    std::future<Result> askShown(const std::string& name, DialogDesk::BlockingDialog dialog = {}) {
        user.mark();
        auto answer = ask(name, nullptr, std::move(dialog));
        EXPECT_TRUE(user.waitForText(name + "?")) << name;
        return answer;
    }
    // A question that waits behind the open one, `place` in line.
    std::future<Result> askQueued(const std::string& name, std::int64_t place, std::atomic<int>* builds = nullptr) {
        auto answer = ask(name, builds);
        EXPECT_TRUE(waitQueued(place)) << name;
        return answer;
    }
};

TEST_F(DialogDeskTest, WaitingQuestionsTakeTheScreenInTheOrderTheyAskedEachWithItsOwnAnswers) {
    auto first = askShown("first");
    std::atomic<int> secondBuilds{0};
    std::atomic<int> thirdBuilds{0};
    auto second = askQueued("second", 1, &secondBuilds);
    auto third = askQueued("third", 2, &thirdBuilds);
    // Waiting, neither has drawn its dialog or touched the open one's buttons.
    EXPECT_EQ(secondBuilds.load(), 0);
    EXPECT_EQ(thirdBuilds.load(), 0);
    ASSERT_TRUE(desk().getDialog());
    EXPECT_NE(desk().getDialog()->find("first?"), std::string::npos);

    user.mark();
    user.tapUrl("http://vorndirective?textresult=typed%20line");
    const Result a = first.get();
    EXPECT_FALSE(a.cancelled);
    EXPECT_EQ(a.answer, 1);
    EXPECT_EQ(a.answerStr, std::optional<std::string>("typed line"));

    // The one that asked first comes next; the first's text is not its answer.
    ASSERT_TRUE(user.waitForText("second?"));
    EXPECT_EQ(secondBuilds.load(), 1);
    EXPECT_EQ(thirdBuilds.load(), 0);
    ASSERT_TRUE(user.tapText("No second"));
    const Result b = second.get();
    EXPECT_FALSE(b.cancelled);
    EXPECT_EQ(b.answer, 0);
    EXPECT_EQ(b.answerStr, std::nullopt);

    ASSERT_TRUE(user.waitForText("third?"));
    ASSERT_TRUE(user.tapText("Yes third"));
    const Result c = third.get();
    EXPECT_FALSE(c.cancelled);
    EXPECT_EQ(c.answer, 1);
    EXPECT_EQ(desk().queuedDialogs(), 0);
}

TEST_F(DialogDeskTest, ACleanupCancelsTheOpenQuestionAndTheNextInLineTakesTheScreen) {
    auto shown = askShown("shown");
    auto next = askQueued("next", 1);
    user.mark();
    gui->screens().cleanup();
    EXPECT_TRUE(shown.get().cancelled);
    ASSERT_TRUE(user.waitForText("next?"));
    ASSERT_TRUE(user.tapText("Yes next"));
    const Result answered = next.get();
    EXPECT_FALSE(answered.cancelled);
    EXPECT_EQ(answered.answer, 1);
}

TEST_F(DialogDeskTest, ClosedForGoodTheOpenAndTheWaitingQuestionsEndCancelledWithoutTheUser) {
    auto shown = askShown("shown");
    auto second = askQueued("second", 1);
    auto third = askQueued("third", 2);
    desk().closeDialogsForGood();
    for (auto* question : {&shown, &second, &third}) {
        ASSERT_EQ(question->wait_for(WATCHDOG), std::future_status::ready);
        EXPECT_TRUE(question->get().cancelled);
    }
    EXPECT_EQ(desk().queuedDialogs(), 0);
    EXPECT_EQ(desk().getDialog(), std::nullopt);
    // A later question never opens.
    std::atomic<int> laterBuilds{0};
    EXPECT_TRUE(ask("later", &laterBuilds).get().cancelled);
    EXPECT_EQ(laterBuilds.load(), 0);
}

TEST_F(DialogDeskTest, AQuestionShowsOnTheAuthScreenAndGivesBackTheOneItOpenedOn) {
    struct Row {
        const char* name;
        VornCommand openedOn;
        bool setMode;
        bool mainAfterAuth;
        DisplayMode modeWhileOpen;
        VornCommand lastWhileOpen;  // the screen a dialog's back leads to
        VornCommand after;
    };
    const std::vector<Row> rows = {
        {"from the settings", VornCommand::SETTINGS, true, false, DisplayMode::AUTH, VornCommand::SETTINGS,
         VornCommand::SETTINGS},
        {"from the settings, mode kept", VornCommand::SETTINGS, false, false, DisplayMode::DEFAULT,
         VornCommand::SETTINGS, VornCommand::SETTINGS},
        {"over a dialog's screen", VornCommand::AUTH, true, false, DisplayMode::AUTH, VornCommand::TABS_MOBILE,
         VornCommand::AUTH},
        {"over a dialog's screen, then main", VornCommand::AUTH, true, true, DisplayMode::AUTH,
         VornCommand::TABS_MOBILE, VornCommand::MAIN},
        {"from the settings, main only after AUTH", VornCommand::SETTINGS, false, true, DisplayMode::DEFAULT,
         VornCommand::SETTINGS, VornCommand::SETTINGS},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gui->screens().context().setLastScreen(VornCommand::TABS_MOBILE);
        gui->screens().setScreen(row.openedOn);
        gui->screens().context().setDisplayMode(*gui, DisplayMode::DEFAULT);
        DialogDesk::BlockingDialog dialog;
        dialog.setMode = row.setMode;
        dialog.mainAfterAuth = row.mainAfterAuth;
        auto answer = askShown("screen", dialog);
        EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::AUTH);
        EXPECT_EQ(gui->screens().context().getDisplayMode(), row.modeWhileOpen);
        EXPECT_EQ(gui->screens().context().getLastScreen(), row.lastWhileOpen);
        ASSERT_TRUE(user.tapText("Yes screen"));
        EXPECT_EQ(answer.get().answer, 1);
        EXPECT_EQ(gui->screens().context().getScreenType(), row.after);
    }
}

TEST_F(DialogDeskTest, APollThatEndsTheQuestionCancelsItAndLeavesTheScreenToTheNext) {
    std::atomic<bool> gone{false};
    DialogDesk::BlockingDialog dialog;
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) { return gone.load(); };
    auto polled = askShown("polled", dialog);
    auto next = askQueued("next", 1);
    user.mark();
    gone.store(true);  // what the question waited for went away
    const Result ended = polled.get();
    EXPECT_TRUE(ended.cancelled);
    EXPECT_EQ(ended.answer, 0);
    ASSERT_TRUE(user.waitForText("next?"));
    ASSERT_TRUE(user.tapText("Yes next"));
    EXPECT_EQ(next.get().answer, 1);
}

// While a link asks its user, the waiting question looks through the link's
// watch about once each waiting delay (here every third poll): the look
// that finds the link ended cancels it. Once the watch stops, a question
// waits for its user alone.
TEST_F(DialogDeskTest, TheLinksWatchCancelsTheWaitingQuestionAtTheLookThatFindsTheLinkEnded) {
    std::atomic<int> looks{0};
    std::atomic<int> polls{0};
    std::atomic<int> pollsAtLooks{0};
    std::atomic<bool> ended{false};
    desk().watchLinkWait(
        [&] {
            pollsAtLooks.store(polls.load());
            return ++looks >= 2 && ended.load();
        },
        300);
    DialogDesk::BlockingDialog dialog;
    dialog.poll = [&](const std::shared_ptr<DialogTicket>&) {
        ++polls;
        return false;
    };
    auto watched = askShown("watched", dialog);
    const auto until = std::chrono::steady_clock::now() + WATCHDOG;
    while (looks.load() < 2 && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    ASSERT_GE(looks.load(), 2);
    ended.store(true);
    const Result result = watched.get();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.answer, 0);
    EXPECT_EQ(pollsAtLooks.load() % 3, 0) << pollsAtLooks.load();
    desk().watchLinkWait(nullptr, 0);
    const int seen = looks.load();
    user.mark();
    auto alone = askShown("alone");
    ASSERT_TRUE(user.tapText("Yes alone"));
    EXPECT_EQ(alone.get().answer, 1);
    EXPECT_EQ(looks.load(), seen);
}

// ---- the desk built alone over the fakes and its run pages

// Each wait of a blocking dialog hands the turn to `user` (none: the thread
// only yields).
class UserTurns : public Sleeper {
public:
    void sleepMillis(std::int64_t /*millis*/) override {
        if (user) {
            user();
        } else {
            std::this_thread::yield();
        }
    }
    std::function<void()> user;
};

class DialogDeskAlone : public ::testing::Test {
protected:
    DialogDeskAlone() {
        context.setVornRes(
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        desk.setDialogSleeper(turns);
    }
    // The user answers the open dialog with `answer` (and `text`), noting its markup.
    void answerWith(std::int32_t answer, std::optional<std::string> text = std::nullopt) {
        turns->user = [this, answer, text] {
            const auto open = desk.getDialog();
            if (!open) {
                return;
            }
            shown.push_back(*open);
            desk.setAnswer(answer);
            if (text) {
                desk.setAnswerStr(text);
            }
            desk.closeOpenDialog(true);
        };
    }
    // Until a dialog is open (false past the watchdog).
    bool waitForDialog() {
        const auto until = std::chrono::steady_clock::now() + WATCHDOG;
        while (!desk.getDialog()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

    ScreenContext context;
    test::FakeScreenBinding binding;
    test::FakeScreenFlow flow;
    RunPages runPages{context, binding, flow};
    DialogDesk desk{context, binding, flow, runPages};
    std::shared_ptr<UserTurns> turns = std::make_shared<UserTurns>();
    std::vector<std::string> shown;
};

// The question waits on its own thread; the tap comes from another, and the
// alert rings from the dialog's opening until the answer.
TEST_F(DialogDeskAlone, AQuestionsAnswerReachesTheWaitingThreadAndItsAlertRingsUntilThen) {
    for (const std::int32_t answer : {0, 1}) {
        SCOPED_TRACE(answer);
        binding.alerts.clear();
        context.setScreenType(VornCommand::MAIN);
        auto asked = std::async(std::launch::async,
                                [this] { return desk.verifyDialog(std::string("Sign <this>?"), std::string("Bank")); });
        ASSERT_TRUE(waitForDialog());
        const std::string open = *desk.getDialog();
        EXPECT_NE(open.find("Sign &lt;this&gt;?"), std::string::npos) << open;
        EXPECT_EQ(open.find("<this>"), std::string::npos) << open;
        EXPECT_EQ(context.getScreenType(), VornCommand::AUTH);
        EXPECT_EQ(binding.alerts, (std::vector<std::string>{"sound", "vibration"}));

        desk.setAnswer(answer);
        desk.closeOpenDialog(true);
        ASSERT_EQ(asked.wait_for(WATCHDOG), std::future_status::ready);
        EXPECT_EQ(asked.get(), answer);
        EXPECT_EQ(binding.alerts, (std::vector<std::string>{"sound", "vibration", "sound ends", "vibration ends"}));
        EXPECT_EQ(context.getScreenType(), VornCommand::MAIN);
        EXPECT_FALSE(desk.getDialog());
    }
}

// Outside a run a failure is the desk's own blocking card, the heading over
// the escaped message; during a run it is only noted for the result page.
TEST_F(DialogDeskAlone, ARunFailureIsTheDesksWarningCardOutsideARunAndOnlyNotedDuringOne) {
    answerWith(1);
    desk.displayRunFailure(std::string("Error"), std::string("The <store> is gone."));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Error"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("The &lt;store&gt; is gone."), std::string::npos) << shown[0];
    EXPECT_EQ(binding.alerts, (std::vector<std::string>{"sound", "vibration", "sound ends", "vibration ends"}));
    EXPECT_FALSE(desk.getDialog());

    runPages.beginRun();
    desk.displayRunFailure(std::string("Error"), std::string("Mid-run."));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(binding.alerts.size(), 4u);
    EXPECT_FALSE(desk.getDialog());
}

// A text dialog gives the typed line; its back gives none and leads to the
// settings screen through the flow.
TEST_F(DialogDeskAlone, ATextsBackLeadsToTheSettingsThroughTheFlowAndItsOkGivesTheLine) {
    answerWith(1, std::string("Jo"));
    EXPECT_EQ(desk.getText(std::string("Name"), std::string("Your name"), std::nullopt, false),
              std::optional<std::string>("Jo"));
    EXPECT_EQ(flow.screens, std::vector<VornCommand>());

    answerWith(-1);
    const int refreshes = binding.refreshes;
    EXPECT_EQ(desk.getText(std::string("Name"), std::string("Your name"), std::nullopt, false), std::nullopt);
    EXPECT_EQ(flow.screens, std::vector<VornCommand>{VornCommand::SETTINGS});
    EXPECT_GT(binding.refreshes, refreshes);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("vorn-text-input"), std::string::npos);
}

}  // namespace
}  // namespace vorn
