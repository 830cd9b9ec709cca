#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "PageDom.h"
#include "ScreensFixture.h"
#include "gui/screens/RunPages.h"
#include "FakeScreenBinding.h"
#include "FakeScreenFlow.h"
#include "gui/screens/ScreenContext.h"

namespace vorn {
namespace {

// What the run pages alone keep from a run's start to the user leaving its
// result: the failure's text, the settings task's way back, its told outcome.
class RunPagesGroupTest : public test::ScreensFixture {
protected:
    RunPages& run() { return gui->screens().runPages(); }
    void showResult() {
        user.mark();
        gui->screens().setScreen(VornCommand::FINISH);
        gui->refreshResources();
        ASSERT_TRUE(user.waitForId("vorn-finish"));
    }
    // The result page's Done, which leads to `to` (its action redraws).
    void leave(VornCommand to) {
        user.mark();
        user.tapUrl("http://vorndirective?button=0");
        EXPECT_TRUE(user.waitFor([&](const test::PageDom&) { return gui->screens().context().getScreenType() == to; }));
    }
};

TEST_F(RunPagesGroupTest, AFailedRunTellsTheStrongestTextItHas) {
    struct Row {
        const char* name;
        bool cancelled;
        std::optional<std::string> redStatus;  // the run's own end, Red
        std::optional<std::string> warning;    // a warning it showed
        std::optional<std::string> (VornRes::*expected)() const;
        std::optional<std::string> literal;
    };
    const Row rows[] = {
        {"cancelled beats all", true, "own end", "warned", &VornRes::get_reason_failure_not_accept_user, {}},
        {"the run's own end", false, "own end", "warned", nullptr, "own end"},
        {"the warning it showed", false, std::nullopt, "warned", nullptr, "warned"},
        {"nothing: the general error", false, std::nullopt, std::nullopt, &VornRes::get_reason_failure_general_error,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gui->screens().setScreen(VornCommand::SETTINGS);
        run().beginRun();
        if (row.warning) {
            run().noteRunMessage(row.warning);
        }
        if (row.redStatus) {
            gui->screens().setMainStatus(row.redStatus);
            run().setProcessStatus(VornProcessStatus::Red);
        }
        if (row.cancelled) {
            // The working page's Cancel, without a link: it cuts the run off.
            HtmlButton::Action cancel;
            {
                std::lock_guard lock(gui->screens().context().guiMutex());  // no page render between
                ASSERT_NE(run().htmlWorking().find("working-cancel"), std::string::npos);
                cancel = gui->screens().context().getButton(0)->getAction();
            }
            cancel();
        }
        ASSERT_TRUE(run().endRun(RunPages::RunEnd{}));
        const std::string said = row.expected ? res(row.expected) : *row.literal;
        EXPECT_EQ(gui->screens().context().getMainStatus(), std::optional<std::string>(said));
        EXPECT_EQ(run().getProcessStatus(), VornProcessStatus::Red);
        EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::FINISH);
        EXPECT_EQ(run().getRunOrigin(), VornCommand::SETTINGS);
    }
}

// A result shown while a tab's page is in view has the window, as a dialog
// has, not the strip above the page; its Done leads back to that page.
TEST_F(RunPagesGroupTest, TheResultOverATabsPageHasTheWindow) {
    gui->screens().setScreen(VornCommand::BROWSER);
    ASSERT_EQ(gui->screens().context().getDisplayMode(), DisplayMode::BROWSER);
    run().beginRun(true);  // the page's launch link
    (void)gui->screens().endRun(Screens::RunEnd{});
    showResult();
    EXPECT_EQ(gui->screens().context().getDisplayMode(), DisplayMode::AUTH);
    leave(VornCommand::BROWSER);
    EXPECT_EQ(gui->screens().context().getDisplayMode(), DisplayMode::BROWSER);
}

TEST_F(RunPagesGroupTest, AFailureIsOnlyNotedWhileARunIsUnderway) {
    EXPECT_FALSE(run().noteFailureDuringRun(std::string("before")));
    run().beginRun();
    EXPECT_TRUE(run().noteFailureDuringRun(std::string("during")));
    ASSERT_TRUE(run().endRun(RunPages::RunEnd{}));
    EXPECT_EQ(gui->screens().context().getMainStatus(), std::optional<std::string>("during"));
    EXPECT_FALSE(run().noteFailureDuringRun(std::string("after")));
}

TEST_F(RunPagesGroupTest, ASettingsTaskLeadsBackUntilTheUserShowsAScreenOfTheirOwn) {
    run().beginSettingsTask();
    run().oneTimePasswordShown();
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::SETTINGS);
    EXPECT_TRUE(run().takeOutcomeTold());
    EXPECT_FALSE(run().takeOutcomeTold());  // told once

    // A task's result page leads back to the settings, also after a success.
    run().beginSettingsTask();
    run().setProcessStatus(VornProcessStatus::Green);
    showResult();
    leave(VornCommand::SETTINGS);

    // A screen of the user's own ends the task: no way back, no told outcome.
    run().beginSettingsTask();
    gui->screens().setScreen(VornCommand::MAIN);
    run().oneTimePasswordShown();
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::MAIN);
    EXPECT_FALSE(run().takeOutcomeTold());
    run().setProcessStatus(VornProcessStatus::Green);
    showResult();
    leave(VornCommand::MAIN);
}

// While a link waits for the personal code entered on the other device, the
// working page says so, and says what it waits for again once that wait
// ends: by the link's word, its end either way, the run's end or a new run.
TEST_F(RunPagesGroupTest, TheWorkingPageSaysTheCodeIsEnteredOnTheOtherDeviceWhileTheLinkWaitsForIt) {
    const auto said = [&] {
        const auto* text = user.dom().byId("working-text");
        return text ? text->text : std::string("<none>");
    };
    const auto shows = [&](const std::string& expected) {
        return user.waitFor([&](const test::PageDom& page) {
            const auto* text = page.byId("working-text");
            return text && text->text == expected;
        });
    };
    const std::string waiting = res(&VornRes::get_working_other_code);
    const std::string server = res(&VornRes::get_working_server);
    struct Row {
        const char* name;
        std::function<void(Screens&)> ends;
    };
    const Row rows[] = {
        {"the link's word", [](Screens& g) { g.displayOtherCodeWait(false); }},
        {"the link went through", [](Screens& g) { g.signalReplicaFinish(); }},
        {"the link failed", [](Screens& g) { g.cancelReplicaUse(); }},
        {"the run's end", [](Screens& g) { g.runPages().endRun(RunPages::RunEnd{}); }},
        {"a new run", [](Screens& g) { g.runPages().beginRun(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gui->screens().setScreen(VornCommand::MAIN);
        run().beginRun();
        gui->screens().signalReplicaUse(VornCoreMessageCode::PREPARE_CONFIRMATION);
        user.mark();
        gui->screens().setScreen(VornCommand::AUTH);
        gui->refreshResources();
        ASSERT_TRUE(shows(server)) << said();
        // The word alone draws the working page anew.
        user.mark();
        gui->screens().displayOtherCodeWait(true);
        ASSERT_TRUE(shows(waiting)) << said();
        EXPECT_NE(user.dom().byId("working-cancel"), nullptr);
        row.ends(gui->screens());
        const test::PageDom after(run().htmlWorking());
        ASSERT_NE(after.byId("working-text"), nullptr);
        EXPECT_EQ(after.byId("working-text")->text, server);
        run().endRun(RunPages::RunEnd{});
    }
}

// The first still shows the room's picture while the second confirms and
// enters its code: the picture's dialog says it too, and keeps its Cancel.
TEST_F(RunPagesGroupTest, TheRoomsPictureSaysTheCodeIsEnteredOnTheOtherDeviceWhileItShows) {
    const std::string waiting = res(&VornRes::get_working_other_code);
    const std::string picture = "Check that both devices show this picture.";
    const auto shown = [&](bool says) {
        return user.waitFor([&](const test::PageDom& page) {
            const std::string text = page.bodyText();
            return text.find(picture) != std::string::npos && (text.find(waiting) != std::string::npos) == says &&
                   page.byId("cancel") != nullptr;
        });
    };
    run().beginRun();
    gui->screens().signalReplicaUse(VornCoreMessageCode::PREPARE_CONFIRMATION);
    user.mark();
    gui->screens().displayIconConfirmationNonBlocking(picture, std::nullopt);
    ASSERT_TRUE(shown(false));
    user.mark();
    gui->screens().displayOtherCodeWait(true);
    ASSERT_TRUE(shown(true));
    user.mark();
    gui->screens().displayOtherCodeWait(false);
    ASSERT_TRUE(shown(false));
    // Once the picture is gone, the word goes to the working page alone.
    gui->screens().hideDialog();
    user.mark();
    gui->screens().displayOtherCodeWait(true);
    ASSERT_TRUE(user.waitForText(waiting));
    EXPECT_EQ(user.dom().bodyText().find(picture), std::string::npos);
    run().endRun(RunPages::RunEnd{});
}

// The run pages alone: the flow shows the screens, the binding draws.
TEST(RunPagesAlone, AFailedRunClosesTheDialogAndShowsItsResultLeadingBack) {
    ScreenContext context;
    test::FakeScreenBinding binding;
    test::FakeScreenFlow flow;
    RunPages run(context, binding, flow);
    context.setScreenType(VornCommand::SETTINGS);
    run.beginRun();
    run.noteRunMessage(std::string("the bank said no"));
    ASSERT_TRUE(run.endRun(RunPages::RunEnd{}));
    EXPECT_EQ(flow.closedDialogs, std::vector<bool>{false});  // closed as cancelled
    ASSERT_FALSE(flow.screens.empty());
    EXPECT_EQ(flow.screens.back(), VornCommand::FINISH);
    EXPECT_EQ(context.getMainStatus(), std::optional<std::string>("the bank said no"));
    EXPECT_TRUE(run.isRunFailed());
    run.leaveResult();
    EXPECT_EQ(flow.screens.back(), VornCommand::SETTINGS);
}

TEST(RunPagesAlone, ASuccessLeavesTheScreensAsTheRunLeftThem) {
    ScreenContext context;
    test::FakeScreenBinding binding;
    test::FakeScreenFlow flow;
    RunPages run(context, binding, flow);
    run.beginRun();
    run.setProcessStatus(VornProcessStatus::Green);
    EXPECT_FALSE(run.endRun(RunPages::RunEnd{}));
    EXPECT_TRUE(flow.screens.empty());
    EXPECT_TRUE(flow.closedDialogs.empty());
    EXPECT_FALSE(run.isRunFailed());
}

TEST(RunPagesAlone, ARunThatDropsThePersonalCodeIsNoted) {
    struct Row {
        bool before;
        bool after;
        bool gone;
    };
    for (const Row row : {Row{true, false, true}, Row{true, true, false}, Row{false, false, false}}) {
        ScreenContext context;
        test::FakeScreenBinding binding;
        test::FakeScreenFlow flow;
        RunPages run(context, binding, flow);
        flow.personalFactor = row.before;
        run.beginRun();
        flow.personalFactor = row.after;
        run.setProcessStatus(VornProcessStatus::Green);
        (void)run.endRun(RunPages::RunEnd{});
        EXPECT_EQ(run.factorGone(), row.gone) << row.before << row.after;
    }
}

}  // namespace
}  // namespace vorn
