#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestGui.h"

namespace vorn {
namespace {

// The screens with a hook between a renewal of the button registry and the
// build of the page that fills it again, and the button tasks kept in order
// instead of run on the pool.
class RenewalGui : public test::TestGui {
public:
    std::string htmlFinish() override { return Screens::htmlFinish(); }
    void refreshResources() override {
        if (auto press = std::exchange(beforeBuild, nullptr)) {
            press();
        }
        (void)renderScreen();
    }
    void invokeLater(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void press(std::int32_t answer) { (void)processControlUrl("http://vorndirective?button=" + std::to_string(answer)); }

    std::function<void()> beforeBuild;
    std::vector<std::function<void()>> tasks;
};

// A press that arrives after the registry was renewed, before the new page
// was built, finds the buttons of the page still on the screen.
TEST(ButtonRenewalTest, APressBetweenRenewalAndTheNewPageFindsTheShownButtons) {
    RenewalGui gui;
    gui.setScreen(VornCommand::FINISH);
    gui.refreshResources();  // the result page: Done (0) goes back to MAIN
    ASSERT_NE(gui.context().getButton(0), nullptr);
    gui.beforeBuild = [&] { gui.press(0); };
    gui.cleanup();  // renews the registry, then the page is built again
    ASSERT_EQ(gui.tasks.size(), 1u);
    gui.tasks.front()();
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
}

// Once the new page is built, only its buttons answer; the registry itself
// is the new one from the renewal on.
TEST(ButtonRenewalTest, TheShownButtonsGoOnceTheNewPageIsBuilt) {
    RenewalGui gui;
    gui.setScreen(VornCommand::FINISH);
    gui.refreshResources();
    gui.setScreen(VornCommand::MAIN);
    gui.beforeBuild = [&] { EXPECT_EQ(gui.context().getButton(0), nullptr); };
    gui.cleanup();
    ASSERT_EQ(gui.context().getButton(0), nullptr);
    gui.press(0);  // the new page has no button 0
    EXPECT_TRUE(gui.tasks.empty());
}

}  // namespace
}  // namespace vorn
