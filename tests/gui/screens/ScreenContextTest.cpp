#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "gui/screens/ScreenContext.h"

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

}  // namespace
}  // namespace vorn
