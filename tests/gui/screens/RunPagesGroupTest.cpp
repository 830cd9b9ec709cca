#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ScreensFixture.h"
#include "gui/screens/RunPages.h"

namespace vorn {
namespace {

// What the run pages alone keep from a run's start to the user leaving its
// result: the failure's text, the settings task's way back, its told outcome.
class RunPagesGroupTest : public test::ScreensFixture {
protected:
    RunPages& run() { return gui->runPages(); }
    void showResult() {
        user.mark();
        gui->setScreen(VornCommand::FINISH);
        gui->refreshResources();
        ASSERT_TRUE(user.waitForId("vorn-finish"));
    }
    // The result page's Done, which leads to `to` (its action redraws).
    void leave(VornCommand to) {
        user.mark();
        user.tapUrl("http://vorndirective?button=0");
        EXPECT_TRUE(user.waitFor([&](const test::PageDom&) { return gui->getScreenType() == to; }));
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
        gui->setScreen(VornCommand::SETTINGS);
        run().beginRun();
        if (row.warning) {
            run().noteRunMessage(row.warning);
        }
        if (row.redStatus) {
            gui->setMainStatus(row.redStatus);
            run().setProcessStatus(VornProcessStatus::Red);
        }
        if (row.cancelled) {
            // The working page's Cancel, without a link: it cuts the run off.
            HtmlButton::Action cancel;
            {
                std::lock_guard lock(gui->guiMutex());  // no page render between
                ASSERT_NE(run().htmlWorking().find("working-cancel"), std::string::npos);
                cancel = gui->getButton(0)->getAction();
            }
            cancel();
        }
        ASSERT_TRUE(run().endRun(RunPages::RunEnd{}));
        const std::string said = row.expected ? res(row.expected) : *row.literal;
        EXPECT_EQ(gui->getMainStatus(), std::optional<std::string>(said));
        EXPECT_EQ(run().getProcessStatus(), VornProcessStatus::Red);
        EXPECT_EQ(gui->getScreenType(), VornCommand::FINISH);
        EXPECT_EQ(run().getRunOrigin(), VornCommand::SETTINGS);
    }
}

TEST_F(RunPagesGroupTest, AFailureIsOnlyNotedWhileARunIsUnderway) {
    EXPECT_FALSE(run().noteFailureDuringRun(std::string("before")));
    run().beginRun();
    EXPECT_TRUE(run().noteFailureDuringRun(std::string("during")));
    ASSERT_TRUE(run().endRun(RunPages::RunEnd{}));
    EXPECT_EQ(gui->getMainStatus(), std::optional<std::string>("during"));
    EXPECT_FALSE(run().noteFailureDuringRun(std::string("after")));
}

TEST_F(RunPagesGroupTest, ASettingsTaskLeadsBackUntilTheUserShowsAScreenOfTheirOwn) {
    run().beginSettingsTask();
    run().oneTimePasswordShown();
    EXPECT_EQ(gui->getScreenType(), VornCommand::SETTINGS);
    EXPECT_TRUE(run().takeOutcomeTold());
    EXPECT_FALSE(run().takeOutcomeTold());  // told once

    // A task's result page leads back to the settings, also after a success.
    run().beginSettingsTask();
    run().setProcessStatus(VornProcessStatus::Green);
    showResult();
    leave(VornCommand::SETTINGS);

    // A screen of the user's own ends the task: no way back, no told outcome.
    run().beginSettingsTask();
    gui->setScreen(VornCommand::MAIN);
    run().oneTimePasswordShown();
    EXPECT_EQ(gui->getScreenType(), VornCommand::MAIN);
    EXPECT_FALSE(run().takeOutcomeTold());
    run().setProcessStatus(VornProcessStatus::Green);
    showResult();
    leave(VornCommand::MAIN);
}

}  // namespace
}  // namespace vorn
