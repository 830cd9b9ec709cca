#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestGui.h"
#include "gui/tabs/TabControl.h"

namespace vorn {
namespace {

// The generator with its tab set; loadPage records what the current tab opens.
class TabsGui : public test::TestGui {
public:
    TabsGui() : tabs(std::make_shared<TabControl>(this)) { tabStrip().setTabControl(tabs); }
    ~TabsGui() override { close(); }
    std::shared_ptr<TabControl> tabs;
};

TEST(BrowserTabsTest, KeysCountUpAndAreNeverReused) {
    TabsGui gui;
    EXPECT_EQ(gui.addTab()->getIndex(), "1");
    gui.addTab();
    gui.addTab();
    gui.closeTab("3");
    gui.closeTab("2");
    EXPECT_EQ(gui.addTab()->getIndex(), "4");
}

TEST(BrowserTabsTest, ClosingTheOnlyTabLeavesOneEmptyTabAndTheMainScreen) {
    TabsGui gui;
    gui.tabStrip().addTab(std::string("https://bank.example/"));
    ASSERT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    const auto removed = gui.closeTab("1");
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(gui.tabs->count(), 1);
    EXPECT_EQ(gui.tabs->getCurrentTab(), "2");
    EXPECT_EQ(gui.tabs->getCurrent()->getUrl(), std::nullopt);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
}

TEST(BrowserTabsTest, ClosingTheCurrentTabMakesTheLastOneCurrent) {
    TabsGui gui;
    gui.tabStrip().addTab(std::string("https://a.example/"));
    gui.addTab();
    gui.tabStrip().addTab(std::string("https://c.example/"));
    gui.selectTab("1");
    gui.closeTab("1");
    EXPECT_EQ(gui.tabs->getCurrentTab(), "3");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    gui.closeTab("2");
    EXPECT_EQ(gui.tabs->getCurrentTab(), "3") << "closing another tab keeps the current one";
    EXPECT_EQ(gui.closeTab("9"), nullptr);
    EXPECT_EQ(gui.tabs->count(), 1);
}

TEST(BrowserTabsTest, NextAndPreviousWrapAround) {
    TabsGui gui;
    gui.addTab();
    gui.addTab();
    gui.addTab();
    gui.tabStrip().nextTab();
    EXPECT_EQ(gui.tabs->getCurrentTab(), "1");
    gui.tabStrip().previousTab();
    EXPECT_EQ(gui.tabs->getCurrentTab(), "3");
}

TEST(BrowserTabsTest, SelectingShowsTheTabsPageOrTheMainScreen) {
    TabsGui gui;
    gui.addTab();
    gui.tabStrip().addTab(std::string("https://b.example/"));
    gui.setSearchText("typed");
    gui.selectTab("1");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    EXPECT_EQ(gui.topBar().getSearchText(), "");
    gui.selectTab("2");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::BROWSER);
    gui.selectTab("77");
    EXPECT_EQ(gui.tabs->getCurrentTab(), "1") << "an unknown key selects the first tab";
}

TEST(BrowserTabsTest, AShadowTabLoadsWhenFirstSelectedOnly) {
    TabsGui gui;
    gui.addTab();
    gui.tabStrip().addShadowTab("https://s.example/");
    EXPECT_TRUE(gui.loads.empty());
    gui.selectTab("1");
    gui.selectTab("2");
    EXPECT_EQ(gui.loads, std::vector<std::string>{"https://s.example/"});
    EXPECT_FALSE(gui.tabs->getTab("2")->isShadow());
    gui.selectTab("1");
    gui.selectTab("2");
    EXPECT_EQ(gui.loads.size(), 1u);
}

TEST(BrowserTabsTest, BackFromTheFirstPageShowsMainAndForwardReturns) {
    TabsGui gui;
    gui.tabStrip().addTab(std::string("https://a.example/"));
    EXPECT_FALSE(gui.tabStrip().canGoForward());
    gui.browserBack();
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    EXPECT_EQ(gui.tabs->getCurrent()->getPosition(), -1);
    EXPECT_TRUE(gui.tabStrip().canGoForward());
    gui.browserForward();
    EXPECT_EQ(gui.loads.back(), "https://a.example/");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    EXPECT_EQ(gui.tabs->getCurrent()->getPosition(), 0);
    gui.browserForward();
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN) << "forward at the end shows the main screen";
    EXPECT_EQ(gui.tabs->getCurrent()->getPosition(), 0);
}

TEST(BrowserTabsTest, BackAndForwardBetweenTwoPages) {
    TabsGui gui;
    // Each page is confirmed once its view has loaded it.
    gui.tabStrip().addTab(std::string("https://a.example/"));
    gui.tabs->getCurrent()->addHistory(std::string("A"), std::string("https://a.example/"), true);
    gui.loadPage("https://b.example/");
    gui.tabs->getCurrent()->addHistory(std::string("B"), std::string("https://b.example/"), true);
    EXPECT_TRUE(gui.tabStrip().canGoBack());
    EXPECT_FALSE(gui.tabStrip().canGoForward());
    gui.browserBack();
    EXPECT_EQ(gui.loads.back(), "https://a.example/");
    EXPECT_FALSE(gui.tabStrip().canGoBack());
    EXPECT_TRUE(gui.tabStrip().canGoForward());
    gui.browserForward();
    EXPECT_EQ(gui.loads.back(), "https://b.example/");
    EXPECT_EQ(gui.tabs->getCurrent()->getHistory().size(), 2u);
}

}  // namespace
}  // namespace vorn
