#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AloneScreens.h"
#include "gui/screens/ScreenContext.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/TabControl.h"

namespace vorn {
namespace {

// The button registry of the context alone, without the screens: what a
// press finds while the page on the screen is replaced by a new one.
class ScreenContextTest : public ::testing::Test {
protected:
    std::shared_ptr<HtmlButton> page(std::int32_t answer) {
        return context.addButton("page " + std::to_string(answer), answer, nullptr, std::nullopt);
    }
    std::shared_ptr<HtmlButton> key(std::int32_t answer) {
        return context.addPinButton(answer, std::nullopt, std::nullopt, ButtonType::KEYBOARD);
    }

    ScreenContext context;
};

TEST_F(ScreenContextTest, APressDuringARenewalFindsTheShownPageUntilTheNewPageIsBuilt) {
    const auto shownOk = page(1);
    const auto shownOnly = page(2);
    const auto shownKey = key(7);
    context.renewButtons();
    // Nothing of the new page yet: the shown page answers, page and keys apart.
    EXPECT_EQ(context.pressedButton(1, false), shownOk);
    EXPECT_EQ(context.pressedButton(7, true), shownKey);
    EXPECT_EQ(context.pressedButton(7, false), nullptr);
    EXPECT_EQ(context.getButton(1), nullptr);  // the registry itself is the new one

    const auto newOk = page(1);
    EXPECT_EQ(context.pressedButton(1, false), newOk);  // the new registry comes first
    EXPECT_EQ(context.pressedButton(2, false), shownOnly);

    context.buttonsBuilt();
    EXPECT_EQ(context.pressedButton(1, false), newOk);
    EXPECT_EQ(context.pressedButton(2, false), nullptr);
    EXPECT_EQ(context.pressedButton(7, true), nullptr);
}

TEST_F(ScreenContextTest, ASecondRenewalBeforeTheBuildKeepsThePageOnTheScreen) {
    const auto shown = page(1);
    context.renewButtons();
    (void)page(3);  // a build that was renewed again before it completed
    context.renewButtons();
    EXPECT_EQ(context.pressedButton(1, false), shown);
    EXPECT_EQ(context.pressedButton(3, false), nullptr);
    context.buttonsBuilt();
    EXPECT_EQ(context.pressedButton(1, false), nullptr);
}

TEST_F(ScreenContextTest, EmptyingThePageButtonsKeepsTheKeysAndFindsNothingShown) {
    (void)page(1);
    const auto kept = key(4);
    context.clearPageButtons();
    EXPECT_EQ(context.pressedButton(1, false), nullptr);
    EXPECT_EQ(context.pressedButton(4, true), kept);
    context.clearPinButtons();
    EXPECT_EQ(context.pressedButton(4, true), nullptr);
}

// A context that goes first runs the tasks still waiting and joins their
// threads, while the state they reach is still there.
TEST(ScreenContextEnd, AContextThatGoesRunsItsWaitingTasksBeforeItsStateGoes) {
    std::promise<void> open;
    const std::shared_future<void> gate = open.get_future().share();
    std::atomic<int> done{0};
    auto context = std::make_unique<ScreenContext>();
    ScreenContext& reached = *context;
    const int tasks = static_cast<int>(BackgroundTasks::WORKERS) + 2;  // some wait in the queue
    for (int i = 0; i < tasks; ++i) {
        reached.startTask([gate, &reached, &done] {
            gate.wait();
            reached.setMainStatus(std::string("ran"));
            ++done;
        });
    }
    EXPECT_GT(reached.backgroundTasks().queued(), 0u);
    open.set_value();
    context.reset();
    EXPECT_EQ(done.load(), tasks);
}

// The display mode is the screens' own: each group that changes it keeps it
// in the context, though the binding does nothing but record what it is
// asked to show.
TEST(ScreenContextAlone, EachGroupKeepsTheModeItHasTheBindingShow) {
    struct Row {
        const char* name;
        DisplayMode before;
        std::function<void(test::AloneScreens&)> step;
        DisplayMode mode;
    };
    const std::vector<Row> rows = {
        {"the working page", DisplayMode::BROWSER, [](auto& s) { (void)s.runPages().htmlWorking(); }, DisplayMode::AUTH},
        {"the code card", DisplayMode::BROWSER, [](auto& s) { s.codes().displayQRCode(std::string("c"), {}); },
         DisplayMode::AUTH},
        {"a tab chosen", DisplayMode::AUTH,
         [](auto& s) { (void)s.tabStrip().selectTab(s.tabs->addTab(std::string("https://a.example/"))->getIndex()); },
         DisplayMode::BROWSER},
        {"a note over the page", DisplayMode::BROWSER,
         [](auto& s) { s.dialogs().displayNonBlockingDialog(std::string("note"), std::nullopt); },
         DisplayMode::DEFAULT},
        {"the scan screen", DisplayMode::AUTH, [](auto& s) { s.codes().startScan(); }, DisplayMode::DEFAULT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::AloneScreens screens;
        screens.context.setDisplayMode(screens.binding, row.before);
        ASSERT_EQ(screens.context.getDisplayMode(), row.before);
        screens.binding.modes.clear();
        row.step(screens);
        EXPECT_EQ(screens.context.getDisplayMode(), row.mode);
        EXPECT_EQ(screens.binding.modes, std::vector<DisplayMode>{row.mode});
    }
}

TEST(ScreenContextAlone, TheBrowserHiddenLeavesTheDefaultModeKept) {
    test::AloneScreens screens;
    screens.context.setDisplayMode(screens.binding, DisplayMode::BROWSER);
    ASSERT_EQ(screens.context.getDisplayMode(), DisplayMode::BROWSER);
    screens.context.hideBrowser(screens.binding);
    EXPECT_EQ(screens.context.getDisplayMode(), DisplayMode::DEFAULT);
    EXPECT_EQ(screens.binding.modes, (std::vector<DisplayMode>{DisplayMode::BROWSER, DisplayMode::DEFAULT}));
}

}  // namespace
}  // namespace vorn
