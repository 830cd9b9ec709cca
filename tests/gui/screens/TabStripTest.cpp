#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScreenGui.h"
#include "gui/screens/TabStrip.h"
#include "gui/tabs/TabControl.h"
#include "AloneScreens.h"
#include "FakeTables.h"

namespace vorn {
namespace {

TEST(TabStripTest, NextAndPreviousSelectTheNeighbourTabAndShowIt) {
    test::ScreenGui gui;
    gui.tabStrip().addTab(std::string("https://one.example/"));
    gui.tabStrip().addTab(std::string("https://two.example/"));
    gui.tabStrip().addTab(std::string("https://three.example/"));
    const auto tabs = gui.tabStrip().getTabControl();
    const std::string current = tabs->getCurrentTab();

    gui.tabStrip().nextTab();  // from the last tab round to the first
    const std::string next = tabs->getCurrentTab();
    EXPECT_NE(next, current);
    ASSERT_NE(tabs->getCurrent(), nullptr);
    EXPECT_EQ(tabs->getCurrent()->getUrl(), std::optional<std::string>("https://one.example/"));
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    gui.tabStrip().previousTab();  // and back
    EXPECT_EQ(tabs->getCurrentTab(), current);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
}

TEST(TabStripTest, TheTabSetIsTheStripsAndThePagesLoadIntoItsCurrentTab) {
    test::ScreenGui gui;
    const auto tabs = std::make_shared<TabControl>(&gui);
    gui.tabStrip().setTabControl(tabs);
    EXPECT_EQ(gui.tabStrip().getTabControl(), tabs);
    EXPECT_EQ(gui.tabStrip().getTabControl(), tabs);

    gui.tabStrip().addTab();
    gui.loadPage("https://mail.example/inbox");
    ASSERT_NE(tabs->getCurrent(), nullptr);
    EXPECT_EQ(tabs->getCurrent()->getUrl(), std::optional<std::string>("https://mail.example/inbox"));
    EXPECT_NE(gui.tabStrip().htmlTabs(std::nullopt, true).find("tabsbar__tab--active"), std::string::npos);
    EXPECT_FALSE(gui.tabStrip().canGoForward());

    // Without a tab set nothing changes and no tab comes back.
    gui.tabStrip().setTabControl(nullptr);
    EXPECT_EQ(gui.tabStrip().addTab(), nullptr);
    EXPECT_EQ(gui.tabStrip().selectTab("0"), nullptr);
    EXPECT_EQ(gui.tabStrip().closeTab("0"), nullptr);
    EXPECT_EQ(gui.tabStrip().htmlTabs(std::nullopt, true), "");
}

// The current tab is named by what shows in its place, in the user's
// language: the working page by its word, a keyboard and a card by their
// headings; the strip's other tabs keep their pages' titles.
TEST(TabStripTest, TheCurrentTabIsNamedByWhatShowsInItsPlace) {
    test::ScreenGui gui;
    gui.tabStrip().addTab(std::string("https://mail.example/inbox"));
    gui.codes().setStoryTitle(std::string("Personal code <1>"));
    struct Row {
        const char* name;
        VornCommand screen;
        std::optional<std::string> dialog;
        std::string label;
    };
    const std::vector<Row> rows = {
        {"the working page", VornCommand::AUTH, std::nullopt, gui.text(&VornRes::get_working)},
        {"the working screen", VornCommand::WORKING, std::nullopt, gui.text(&VornRes::get_working)},
        {"a keyboard", VornCommand::AUTH, std::string("/*DIALOG_PF*/"), "Personal code &lt;1&gt;"},
        {"the typed code's card", VornCommand::AUTH,
         std::string("<div class='home-template'><div class='home-intro bg-white text-dialog'>"
                     "<div class='text-dialog__top'>Enter a code</div><div class=''>Its text</div></div></div>"),
         "Enter a code"},
        {"a dialog without a heading", VornCommand::AUTH, std::string("<p>Remove the bank?</p>"),
         gui.text(&VornRes::get_working)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gui.setScreen(row.screen);
        gui.dialogs().setDialog(row.dialog);
        const std::string strip = gui.tabStrip().htmlTabs(std::nullopt, false);
        EXPECT_NE(strip.find("<span>" + row.label + "</span>"), std::string::npos) << strip;
        EXPECT_EQ(strip.find("Authenticating"), std::string::npos) << strip;
    }
    gui.dialogs().setDialog(std::nullopt);
}

// A change of language renames the tab of a screen shown already, the
// working page's by its word included.
TEST(TabStripTest, TheCurrentTabsLabelFollowsTheLanguage) {
    test::ScreenGui gui;
    gui.tabStrip().addTab(std::string("https://mail.example/inbox"));
    const auto table = gui.context().getVornRes();
    ASSERT_NE(table, nullptr);
    const struct {
        VornCommand screen;
        std::optional<std::string> (VornRes::*word)() const;
    } screens[] = {
        {VornCommand::AUTH, &VornRes::get_working},
        {VornCommand::WORKING, &VornRes::get_working},
        {VornCommand::MAIN, &VornRes::get_main_page},
    };
    for (const auto& shown : screens) {
        gui.setScreen(shown.screen);
        std::vector<std::string> labels;
        for (const char* lang : {"en", "cz", "en"}) {
            SCOPED_TRACE(std::string(shown.screen.name()) + " in " + lang);
            table->setLang(lang);
            const std::string label = gui.text(shown.word);
            labels.push_back(label);
            EXPECT_EQ(gui.tabStrip().shownLabel(), std::optional<std::string>(label));
        }
        EXPECT_NE(labels[0], labels[1]) << "the word differs in the other language";
    }
    table->setLang("en");
}

// The tabs alone, over the dialog desk, the run pages and the code screens
// built alone, and local tables in memory.
class TabStripAlone : public ::testing::Test {
protected:
    TabStripAlone() {
        screens.context.setPersistence(tables);
        screens.tabStrip().setTabControl(std::make_shared<TabControl>(nullptr));
    }
    std::string label() { return screens.tabStrip().htmlTabs(std::nullopt, false); }

    test::AloneScreens screens;
    std::shared_ptr<test::FakeTables> tables = std::make_shared<test::FakeTables>();
};

TEST_F(TabStripAlone, EveryMoveClearsTheTypedTextAndTheChosenTabShows) {
    screens.tabStrip().addTab(std::string("https://one.example/"));
    screens.tabStrip().addTab(std::string("https://two.example/"));
    EXPECT_EQ(screens.flow.searchTexts, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(screens.flow.loads, (std::vector<std::string>{"https://one.example/", "https://two.example/"}));
    screens.tabStrip().nextTab();
    EXPECT_EQ(screens.flow.searchTexts.size(), 3u);
    ASSERT_FALSE(screens.flow.screens.empty());
    EXPECT_EQ(screens.flow.screens.back(), VornCommand::BROWSER);
    EXPECT_EQ(screens.tabStrip().getTabControl()->getCurrent()->getUrl(), std::optional<std::string>("https://one.example/"));
}

TEST_F(TabStripAlone, TheSavedTabsLeaveFilteredPagesOut) {
    screens.flow.filteredPart = "/private/";
    screens.tabStrip().addTab(std::string("https://bank.example/private/statement"));
    screens.tabStrip().addTab(std::string("https://mail.example/inbox"));
    screens.tabStrip().storeTabSessions();
    const auto saved = tables->getSessionEntries();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].url, std::optional<std::string>("https://mail.example/inbox"));
}

TEST_F(TabStripAlone, TheCurrentTabIsNamedByTheGroupThatOwnsWhatShows) {
    screens.tabStrip().addTab(std::string("https://mail.example/inbox"));
    screens.codes().setStoryTitle(std::string("Personal <code>"));
    screens.context.setScreenType(VornCommand::AUTH);
    screens.dialogs().setDialog(std::string("/*DIALOG_PF*/"));
    EXPECT_NE(label().find("<span>Personal &lt;code&gt;</span>"), std::string::npos) << label();
    screens.dialogs().setDialog(std::nullopt);
    screens.context.setScreenType(VornCommand::FINISH);
    EXPECT_NE(label().find("<span>" + screens.runPages().finishHeading() + "</span>"), std::string::npos) << label();
}

}  // namespace
}  // namespace vorn
