#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScreenGui.h"
#include "gui/screens/TabStrip.h"
#include "gui/tabs/TabControl.h"

namespace vorn {
namespace {

// A program's screens that keep their own choice of tab.
class SelectingGui : public test::ScreenGui {
public:
    ~SelectingGui() override { close(); }
    std::shared_ptr<Tab> selectTab(const std::string& index) override {
        selected.push_back(index);
        return WebGuiScreens::selectTab(index);
    }
    std::vector<std::string> selected;
};

TEST(TabStripTest, NextAndPreviousChooseThroughTheScreensSelection) {
    SelectingGui gui;
    gui.tabStrip().addTab(std::string("https://one.example/"));
    gui.tabStrip().addTab(std::string("https://two.example/"));
    gui.tabStrip().addTab(std::string("https://three.example/"));
    const std::string current = gui.getTabControl()->getCurrentTab();

    gui.tabStrip().nextTab();      // from the last tab round to the first
    gui.tabStrip().previousTab();  // and back
    ASSERT_EQ(gui.selected.size(), 2u);
    EXPECT_NE(gui.selected[0], current);
    EXPECT_EQ(gui.selected[1], current);
    EXPECT_EQ(gui.getTabControl()->getCurrentTab(), current);
    EXPECT_EQ(gui.getScreenType(), VornCommand::BROWSER);
}

TEST(TabStripTest, TheTabSetIsTheStripsAndThePagesLoadIntoItsCurrentTab) {
    test::ScreenGui gui;
    const auto tabs = std::make_shared<TabControl>(&gui);
    gui.tabStrip().setTabControl(tabs);
    EXPECT_EQ(gui.tabStrip().getTabControl(), tabs);
    EXPECT_EQ(gui.getTabControl(), tabs);

    gui.addTab();
    gui.loadPage("https://mail.example/inbox");
    ASSERT_NE(tabs->getCurrent(), nullptr);
    EXPECT_EQ(tabs->getCurrent()->getUrl(), std::optional<std::string>("https://mail.example/inbox"));
    EXPECT_NE(gui.tabStrip().htmlTabs(std::nullopt, true).find("tabsbar__tab--active"), std::string::npos);
    EXPECT_FALSE(gui.canGoForward());

    // Without a tab set nothing changes and no tab comes back.
    gui.tabStrip().setTabControl(nullptr);
    EXPECT_EQ(gui.tabStrip().addTab(), nullptr);
    EXPECT_EQ(gui.tabStrip().selectTab("0"), nullptr);
    EXPECT_EQ(gui.tabStrip().closeTab("0"), nullptr);
    EXPECT_EQ(gui.tabStrip().htmlTabs(std::nullopt, true), "");
}

}  // namespace
}  // namespace vorn
