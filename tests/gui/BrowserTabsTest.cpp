/*
 * Drives the tab strip through a headless interface and checks which tab is current, which screen
 * shows and which addresses get loaded. Calls go in through the strip, which works on the same
 * TabControl that the tests read back through tabs. A tab with an address brings up the browser
 * screen and one without brings up the main screen, so the screen type also tells which kind of
 * tab was picked. Keys are strings counted from "1" in each fresh fixture, so the literal keys
 * depend on the order of the addTab calls.
 */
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
    // Closes here, while the members of this class still exist; by the time a base destructor runs
    // they are already destroyed.
    ~TabsGui() override { close(); }
    std::shared_ptr<TabControl> tabs;
};

TEST(BrowserTabsTest, KeysCountUpAndAreNeverReused) {
    TabsGui gui;
    EXPECT_EQ(gui.tabStrip().addTab()->getIndex(), "1");
    gui.tabStrip().addTab();
    gui.tabStrip().addTab();
    // Only tab 1 is left after both closings, so a key taken from the count or from the highest
    // key left would be "2". The expected "4" shows that the counter goes on.
    gui.tabStrip().closeTab("3");
    gui.tabStrip().closeTab("2");
    EXPECT_EQ(gui.tabStrip().addTab()->getIndex(), "4");
}

TEST(BrowserTabsTest, ClosingTheOnlyTabLeavesOneEmptyTabAndTheMainScreen) {
    TabsGui gui;
    gui.tabStrip().addTab(std::string("https://bank.example/"));
    ASSERT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    const auto removed = gui.tabStrip().closeTab("1");
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(gui.tabs->count(), 1);
    // The replacement takes the next key, so "1" is not given out again even though no other tab
    // was left.
    EXPECT_EQ(gui.tabs->getCurrentTab(), "2");
    EXPECT_EQ(gui.tabs->getCurrent()->getUrl(), std::nullopt);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
}

TEST(BrowserTabsTest, ClosingTheCurrentTabMakesTheLastOneCurrent) {
    TabsGui gui;
    gui.tabStrip().addTab(std::string("https://a.example/"));
    gui.tabStrip().addTab();
    gui.tabStrip().addTab(std::string("https://c.example/"));
    // Tab 1 has to be current before it is closed. Tabs 2 and 3 remain, and since 2 has no
    // address, the browser screen confirms that 3 was taken.
    gui.tabStrip().selectTab("1");
    gui.tabStrip().closeTab("1");
    EXPECT_EQ(gui.tabs->getCurrentTab(), "3");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    gui.tabStrip().closeTab("2");
    EXPECT_EQ(gui.tabs->getCurrentTab(), "3") << "closing another tab keeps the current one";
    EXPECT_EQ(gui.tabStrip().closeTab("9"), nullptr);
    EXPECT_EQ(gui.tabs->count(), 1);
}

TEST(BrowserTabsTest, NextAndPreviousWrapAround) {
    TabsGui gui;
    gui.tabStrip().addTab();
    gui.tabStrip().addTab();
    gui.tabStrip().addTab();
    // The tab added last is current, so next goes from 3 round to 1, and previous then goes from 1
    // back to 3.
    gui.tabStrip().nextTab();
    EXPECT_EQ(gui.tabs->getCurrentTab(), "1");
    gui.tabStrip().previousTab();
    EXPECT_EQ(gui.tabs->getCurrentTab(), "3");
}

TEST(BrowserTabsTest, SelectingShowsTheTabsPageOrTheMainScreen) {
    TabsGui gui;
    gui.tabStrip().addTab();
    gui.tabStrip().addTab(std::string("https://b.example/"));
    gui.setSearchText("typed");
    gui.tabStrip().selectTab("1");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    EXPECT_EQ(gui.topBar().getSearchText(), "");
    gui.tabStrip().selectTab("2");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::BROWSER);
    // Tab 2 is current here, so ending on 1 proves a real fallback and not a selection left as it
    // was.
    gui.tabStrip().selectTab("77");
    EXPECT_EQ(gui.tabs->getCurrentTab(), "1") << "an unknown key selects the first tab";
}

TEST(BrowserTabsTest, AShadowTabLoadsWhenFirstSelectedOnly) {
    TabsGui gui;
    gui.tabStrip().addTab();
    gui.tabStrip().addShadowTab("https://s.example/");
    EXPECT_TRUE(gui.loads.empty());
    gui.tabStrip().selectTab("1");
    // The first selection loads the stored address and clears the shadow flag; with the flag gone,
    // the second selection further down adds no load.
    gui.tabStrip().selectTab("2");
    EXPECT_EQ(gui.loads, std::vector<std::string>{"https://s.example/"});
    EXPECT_FALSE(gui.tabs->getTab("2")->isShadow());
    gui.tabStrip().selectTab("1");
    gui.tabStrip().selectTab("2");
    EXPECT_EQ(gui.loads.size(), 1u);
}

TEST(BrowserTabsTest, BackFromTheFirstPageShowsMainAndForwardReturns) {
    TabsGui gui;
    gui.tabStrip().addTab(std::string("https://a.example/"));
    EXPECT_FALSE(gui.tabStrip().canGoForward());
    // Position counts from 0 for the first page, and -1 stands for the main screen before it. The
    // page stays in the history, so forward can go from -1 back to 0 and load it again.
    gui.tabStrip().browserBack();
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    EXPECT_EQ(gui.tabs->getCurrent()->getPosition(), -1);
    EXPECT_TRUE(gui.tabStrip().canGoForward());
    gui.tabStrip().browserForward();
    EXPECT_EQ(gui.loads.back(), "https://a.example/");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    EXPECT_EQ(gui.tabs->getCurrent()->getPosition(), 0);
    gui.tabStrip().browserForward();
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
    gui.tabStrip().browserBack();
    EXPECT_EQ(gui.loads.back(), "https://a.example/");
    // On the first page canGoBack is false, yet browserBack from a first page still leads to the
    // main screen, as the previous test shows.
    EXPECT_FALSE(gui.tabStrip().canGoBack());
    EXPECT_TRUE(gui.tabStrip().canGoForward());
    gui.tabStrip().browserForward();
    EXPECT_EQ(gui.loads.back(), "https://b.example/");
    // Opening and confirming a page gives one entry, not two, and stepping back and forward moves
    // between the entries without adding more.
    EXPECT_EQ(gui.tabs->getCurrent()->getHistory().size(), 2u);
}

}  // namespace
}  // namespace vorn
