#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScreenGui.h"
#include "gui/screens/TopBar.h"
#include "gui/tabs/TabControl.h"
#include "AloneScreens.h"
#include "gui/commands/ServerCommand.h"
#include "gui/commands/ServerCommands.h"

namespace vorn {
namespace {

using test::ScreenGui;

// The address bar's typed text is the top bar's; the tabs clear it through
// their host on every change of the tab set, and the caret's place stays.
TEST(AddressBarTest, EveryChangeOfTheTabSetClearsTheTypedTextOnly) {
    struct Row {
        const char* name;
        std::function<void(ScreenGui&)> change;
    };
    const Row rows[] = {
        {"a new tab", [](ScreenGui& gui) { gui.tabStrip().addTab(); }},
        {"a new tab with a page", [](ScreenGui& gui) { gui.tabStrip().addTab(std::string("https://mail.example/")); }},
        {"a shadow tab", [](ScreenGui& gui) { gui.tabStrip().addShadowTab("https://mail.example/"); }},
        {"a selected tab", [](ScreenGui& gui) { gui.tabStrip().selectTab("0"); }},
        {"a closed tab", [](ScreenGui& gui) { gui.tabStrip().closeTab("0"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScreenGui gui;
        gui.tabStrip().addTab(std::string("https://shop.example/"));
        gui.setSearchText("typed words");
        gui.topBar().setSearchPosition(5);
        ASSERT_EQ(gui.topBar().getSearchText(), "typed words");
        ASSERT_NE(gui.topBar().htmlTopBar().find("value='typed words'"), std::string::npos);

        row.change(gui);
        EXPECT_EQ(gui.topBar().getSearchText(), "");
        EXPECT_EQ(gui.topBar().getSearchText(), "");
        EXPECT_EQ(gui.topBar().getSearchPosition(), 5);
        EXPECT_EQ(gui.topBar().htmlTopBar().find("typed words"), std::string::npos);
    }
}

// The bar alone, over the run pages and the tab strip built alone.
TEST(TopBarAlone, AFailedRunsResultLeadsBackToWhereTheRunBegan) {
    test::AloneScreens screens;
    TopBar bar(screens.context, screens.binding, screens.flow, screens.runPages(), screens.tabStrip());
    screens.context.setScreenType(VornCommand::SETTINGS);
    screens.runPages().beginRun();
    screens.context.setScreenType(VornCommand::FINISH);
    const std::string back = ScreenContext::htmlCall(VornCommand::SETTINGS);
    EXPECT_EQ(bar.htmlTopBar().find(back), std::string::npos);  // the run's own result: no way back
    ASSERT_TRUE(screens.runPages().endRun(RunPages::RunEnd{}));
    screens.context.setScreenType(VornCommand::FINISH);
    EXPECT_NE(bar.htmlTopBar().find(back), std::string::npos);
}

TEST(TopBarAlone, TheAddressBarShowsThePageOrTheTitleCommandsName) {
    test::AloneScreens screens;
    TopBar bar(screens.context, screens.binding, screens.flow, screens.runPages(), screens.tabStrip());
    screens.context.setScreenType(VornCommand::BROWSER);
    screens.binding.lastUrl = "https://bank.example/login?a=1&b=2";
    screens.flow.step = 2;
    std::string html = bar.htmlTopBar();
    EXPECT_NE(html.find("value='https://bank.example/login?a=1&amp;b=2'"), std::string::npos) << html;
    EXPECT_EQ(html.find("id='vorn-search' disabled"), std::string::npos);

    auto title = std::make_shared<ServerCommand>();
    title->setName("title");
    title->setType(ControlType::BROWSER_TITLE);
    title->setUrl(std::string("bank.example"));
    title->setDisplayName(std::string("My <bank>"));
    screens.flow.commands->insertOrUpdate(title);
    html = bar.htmlTopBar();
    EXPECT_NE(html.find("value='' placeholder='My &lt;bank&gt;'"), std::string::npos) << html;

    screens.flow.step = 1;  // the first screens: the address bar is not yet in use
    EXPECT_NE(bar.htmlTopBar().find("id='vorn-search' disabled"), std::string::npos);
}

TEST(TopBarAlone, TheForwardButtonAndTheStripComeFromTheTabs) {
    test::AloneScreens screens;
    TopBar bar(screens.context, screens.binding, screens.flow, screens.runPages(), screens.tabStrip());
    screens.context.setScreenType(VornCommand::MAIN);
    const std::string forward = ScreenContext::htmlCall(VornCommand::BROWSER_FORWARD);
    EXPECT_EQ(bar.htmlTopBar().find(forward), std::string::npos);  // no tabs
    EXPECT_EQ(bar.htmlTopBar().find("tabsbar"), std::string::npos);

    screens.tabStrip().setTabControl(std::make_shared<TabControl>(nullptr));
    const auto tab = screens.tabStrip().addTab(std::string("https://one.example/"));
    ASSERT_NE(tab, nullptr);
    tab->addHistory(std::string("two"), std::string("https://two.example/"), true);
    screens.tabStrip().browserBack();
    EXPECT_NE(bar.htmlTopBar().find(forward), std::string::npos);
    EXPECT_NE(bar.htmlTopBar().find("tabsbar"), std::string::npos);
    screens.binding.phone = true;  // a phone's layout has no strip
    EXPECT_EQ(bar.htmlTopBar().find("tabsbar"), std::string::npos);
}

}  // namespace
}  // namespace vorn
