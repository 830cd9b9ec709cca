/*
 * Checks the page history of a single tab and the set of tabs that a control manages. A tab keeps
 * a list of entries and a position in it, and adding a page, going back or forward and clearing
 * each change these by their own rules. Loaded pages are also handed to the gui, which a recording
 * subclass captures here. The control gives out string keys, tracks the current one and answers
 * back, forward and address questions from the current tab.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/tabs/Tab.h"
#include "gui/tabs/TabControl.h"
#include "TestGui.h"

namespace vorn {
namespace {

// Records what tabs hand on to the persistent browsing history.
class HistoryGui : public test::TestGui {
public:
    // Closes while this class's override and its list still exist; in the base destructor both
    // would already be gone.
    ~HistoryGui() override { close(); }
    void addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                           const std::optional<std::string>& /*icon*/) override {
        handed.push_back(title.value_or("<none>") + "|" + url.value_or("<none>"));
    }
    std::vector<std::string> handed;
};

std::vector<std::string> urls(const Tab& tab) {
    std::vector<std::string> out;
    for (const auto& entry : tab.getHistory()) {
        out.push_back(entry.getUrl().value_or("<none>"));
    }
    return out;
}

using Urls = std::vector<std::string>;

// The tab is const, so this also holds the reading methods to being const. Without an entry they
// answer with no value instead of failing.
TEST(TabTest, ANewTabHasNoCurrentEntry) {
    const Tab tab;
    EXPECT_FALSE(tab.getCurrent());
    EXPECT_EQ(tab.getUrl(), std::nullopt);
    EXPECT_EQ(tab.getTitle(), std::nullopt);
    EXPECT_EQ(tab.getIcon(), std::nullopt);
    EXPECT_EQ(tab.getPreviousUrl(), std::nullopt);
    EXPECT_EQ(tab.getNextUrl(), std::nullopt);
    EXPECT_FALSE(tab.canGoBack());
}

TEST(TabTest, BackForwardAndANewPageDropTheForwardEntries) {
    Tab tab;
    for (const char* url : {"A", "B", "C"}) {
        tab.addHistory(std::string(url), std::string(url), true);
    }
    // Positions count from 0, so the third page stands at 2.
    EXPECT_EQ(tab.getPosition(), 2);
    tab.switchPreviousHistory();
    tab.switchPreviousHistory();
    EXPECT_EQ(tab.getPosition(), 0);
    EXPECT_EQ(tab.getPreviousUrl(), std::nullopt);
    EXPECT_EQ(tab.getNextUrl(), std::optional<std::string>("B"));
    // At position 0, B and C lie ahead; adding D drops both and moves to 1.
    tab.addHistory(std::string("D"), std::string("D"), true);
    EXPECT_EQ(urls(tab), (Urls{"A", "D"}));
    EXPECT_EQ(tab.getPosition(), 1);
    EXPECT_TRUE(tab.canGoBack());

    // Back from the first entry stands before it; forward comes back to it.
    tab.switchPreviousHistory();
    tab.switchPreviousHistory();
    EXPECT_EQ(tab.getPosition(), -1);
    EXPECT_EQ(tab.getUrl(), std::nullopt);
    // A further step back stays at -1 instead of counting on down.
    tab.switchPreviousHistory();
    EXPECT_EQ(tab.getPosition(), -1);
    EXPECT_EQ(tab.getNextUrl(), std::optional<std::string>("A"));
    tab.switchNextHistory();
    EXPECT_EQ(tab.getPosition(), 0);
    EXPECT_EQ(tab.getUrl(), std::optional<std::string>("A"));
    tab.switchNextHistory();
    // The first step goes from 0 to 1, the last entry; the second has nowhere to go and stays.
    tab.switchNextHistory();
    EXPECT_EQ(tab.getPosition(), 1);

    // A page loaded from before the first entry starts the list anew.
    tab.switchPreviousHistory();
    // From 1, two steps lead to -1, where A and D both lie ahead and are dropped by the next page.
    tab.switchPreviousHistory();
    tab.addHistory(std::string("E"), std::string("E"), true);
    EXPECT_EQ(urls(tab), (Urls{"E"}));
    EXPECT_EQ(tab.getPosition(), 0);
}

TEST(TabTest, AnUnconfirmedEntryIsReusedAndTheSameAddressUpdated) {
    Tab tab;
    // The last argument says whether the page has loaded. An entry still at false is overwritten
    // by the next page, even one with another address, so X leaves no trace.
    tab.addHistory(std::string("X"), std::string("X"), false);
    tab.addHistory(std::string("Y title"), std::string("Y"), true);
    EXPECT_EQ(urls(tab), (Urls{"Y"}));
    EXPECT_EQ(tab.getPosition(), 0);
    // The same address as the current entry updates its title and icon in place and adds no second
    // Y.
    tab.addHistory(std::string("new title"), std::string("Y"), std::string("icon"), true);
    EXPECT_EQ(urls(tab), (Urls{"Y"}));
    EXPECT_EQ(tab.getTitle(), std::optional<std::string>("new title"));
    EXPECT_EQ(tab.getIcon(), std::optional<std::string>("icon"));
    EXPECT_TRUE(tab.getCurrent()->isConfimred());
}

TEST(TabTest, TitlesLoseTheirSchemesAndTheHandOffComesFirst) {
    HistoryGui gui;
    // Declared after the gui it points to, so it is destroyed first.
    TabControl tabs(&gui);
    const auto tab = tabs.addTab();
    tab->addHistory(std::string("https://a.example/http://b"), std::string("https://a.example/"), true);
    // Schemes are removed wherever they stand in the title, not only at its start.
    EXPECT_EQ(tab->getTitle(), std::optional<std::string>("a.example/b"));
    // A page without an address adds no entry to the tab, yet it still reaches the gui.
    tab->addHistory(std::string("no address"), std::nullopt, true);
    EXPECT_EQ(urls(*tab), (Urls{"https://a.example/"}));
    // The title is handed on with its schemes already removed.
    EXPECT_EQ(gui.handed, (Urls{"a.example/b|https://a.example/", "no address|<none>"}));
}

// An address asked for is no history until its page has loaded: one that
// fails never gets there, one that loads does, once, with its title.
TEST(TabTest, OnlyAPageThatLoadedIsHandedToTheHistory) {
    HistoryGui gui;
    TabControl tabs(&gui);
    const auto tab = tabs.addTab(std::string("https://typed.example/"));
    tab->addHistory(std::string("https://nosuch.invalid/"), std::string("https://nosuch.invalid/"), false);
    EXPECT_TRUE(gui.handed.empty());
    // An address that is still loading is already the tab's current one, though the history has
    // not been told.
    EXPECT_EQ(tab->getUrl(), std::optional<std::string>("https://nosuch.invalid/"));
    tab->addHistory(std::string("https://shop.example/"), std::string("https://shop.example/"), false);
    // Confirms the entry made by the line before, so the page is handed on once and with its real
    // title.
    tab->addHistory(std::string("Shop"), std::string("https://shop.example/"), true);
    EXPECT_EQ(gui.handed, (Urls{"Shop|https://shop.example/"}));
}

TEST(TabTest, ClearKeepsThePositionAndTheNextPageStartsAtZero) {
    Tab tab;
    for (const char* url : {"A", "B", "C"}) {
        tab.addHistory(std::string(url), std::string(url), true);
    }
    tab.clear();
    EXPECT_EQ(tab.getUrl(), std::nullopt);
    // The position stays at 2 although the list is empty, so code that reads it must not take it
    // for a valid index.
    EXPECT_EQ(tab.getPosition(), 2);
    EXPECT_FALSE(tab.getNextUrl().has_value());
    tab.addHistory(std::string("D"), std::string("D"), true);
    EXPECT_EQ(urls(tab), (Urls{"D"}));
    // The old position is not carried on: the first page after clearing stands at 0.
    EXPECT_EQ(tab.getPosition(), 0);
}

// Pages are recorded from the user-interface thread and from task threads at
// once: every page lands in the list, each once.
TEST(TabTest, PagesRecordedFromTwoThreadsAtOnceAllLand) {
    Tab tab;
    constexpr int kPages = 200;
    const auto record = [&tab](const std::string& prefix) {
        for (int i = 0; i < kPages; ++i) {
            const std::string url = prefix + std::to_string(i);
            tab.addHistory(url, url, true);
            // The other thread may have added a page in between, so only the presence of an
            // address can be checked, not which one it is.
            EXPECT_TRUE(tab.getUrl().has_value());
        }
    };
    // Both threads work on the same tab through the captured reference, so they must be joined
    // before the results are read.
    std::thread ui(record, "https://ui.example/");
    std::thread task(record, "https://task.example/");
    ui.join();
    task.join();
    const auto history = tab.getHistory();
    EXPECT_EQ(history.size(), static_cast<std::size_t>(2 * kPages));
    // With 200 pages from each thread the list holds 400 entries and the position ends at 399.
    EXPECT_EQ(tab.getPosition(), 2 * kPages - 1);
    std::vector<std::string> seen = urls(tab);
    std::sort(seen.begin(), seen.end());
    // Sorting puts equal addresses side by side; unique() then returns the end only when there was
    // no duplicate.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// Joins the keys with commas in the order the control lists its tabs, as in "1,3,4".
std::string keys(const TabControl& tabs) {
    std::string out;
    for (const auto& [key, tab] : tabs.getTabs()) {
        out += (out.empty() ? "" : ",") + key;
    }
    return out;
}

TEST(TabControlTest, KeysAreNeverReused) {
    HistoryGui gui;
    TabControl tabs(&gui);
    // Before the first tab the current key is "0", which belongs to no tab, so getCurrent() gives
    // null.
    EXPECT_EQ(tabs.getCurrentTab(), "0");
    EXPECT_EQ(tabs.getCurrent(), nullptr);
    EXPECT_EQ(tabs.getLastUrl(), std::nullopt);
    EXPECT_FALSE(tabs.canGoBack());
    EXPECT_FALSE(tabs.canGoForward());
    EXPECT_EQ(tabs.count(), 0);
    tabs.addTab();
    tabs.addTab();
    tabs.addTab();
    EXPECT_EQ(keys(tabs), "1,2,3");
    EXPECT_EQ(tabs.closeTab("2")->getIndex(), "2");
    // Two tabs are left at this point, but the next key is 4: numbering goes on from the last key
    // given, not from the count.
    EXPECT_EQ(tabs.addTab()->getIndex(), "4");
    EXPECT_EQ(keys(tabs), "1,3,4");
    EXPECT_EQ(tabs.getCurrentTab(), "4");
}

TEST(TabControlTest, ClosingTheLastTabLeavesAFreshCurrentOne) {
    HistoryGui gui;
    TabControl tabs(&gui);
    tabs.addTab(std::string("https://a.example/"));
    EXPECT_EQ(tabs.getLastUrl(), std::optional<std::string>("https://a.example/"));
    EXPECT_EQ(tabs.closeTab("1")->getIndex(), "1");
    // The control itself opens the replacement, with the next key and no address, so the list is
    // not left empty.
    EXPECT_EQ(keys(tabs), "2");
    EXPECT_EQ(tabs.getCurrentTab(), "2");
    EXPECT_EQ(tabs.getLastUrl(), std::nullopt);
    // An unknown key gives null and leaves the tabs as they are.
    EXPECT_EQ(tabs.closeTab("9"), nullptr);
    EXPECT_EQ(keys(tabs), "2");
}

TEST(TabControlTest, SelectingAndWalking) {
    HistoryGui gui;
    TabControl tabs(&gui);
    EXPECT_EQ(tabs.selectTab("1"), nullptr);  // no tab at all
    tabs.addTab();
    tabs.addTab();
    tabs.addTab();
    EXPECT_EQ(tabs.selectTab("7")->getIndex(), "1");  // unknown: the first
    EXPECT_EQ(tabs.getCurrentTab(), "1");
    EXPECT_EQ(tabs.nextTab(), "2");
    // Still counted from tab 1, wrapping round to the last: nextTab() only names the neighbour and
    // does not select it.
    EXPECT_EQ(tabs.previousTab(), "3");
    tabs.selectTab("3");
    EXPECT_EQ(tabs.nextTab(), "1");
    EXPECT_EQ(tabs.previousTab(), "2");
    // Closing the current tab leaves its key for the caller to replace.
    tabs.closeTab("3");
    EXPECT_EQ(tabs.getCurrentTab(), "3");
    // The current key is no longer in the list, so both directions answer with that key itself.
    EXPECT_EQ(tabs.nextTab(), "3");
    EXPECT_EQ(tabs.previousTab(), "3");
    // Picks the last of the remaining tabs 1 and 2, which makes the current key valid again.
    tabs.selectLastTab();
    EXPECT_EQ(tabs.getCurrentTab(), "2");
    EXPECT_TRUE(tabs.isCurrent(*tabs.getTab("2")));
    EXPECT_FALSE(tabs.isCurrent(*tabs.getTab("1")));
}

TEST(TabControlTest, OneTabWalksToItselfAndShadowTabsAreMarked) {
    HistoryGui gui;
    TabControl tabs(&gui);
    // A shadow tab takes its key from the same numbering, becomes current and is walked like an
    // ordinary tab.
    const auto shadow = tabs.addShadowTab(std::string("https://s.example/"));
    EXPECT_TRUE(shadow->isShadow());
    EXPECT_EQ(tabs.nextTab(), "1");
    EXPECT_EQ(tabs.previousTab(), "1");
    EXPECT_EQ(tabs.getLastUrl(), std::optional<std::string>("https://s.example/"));
    EXPECT_FALSE(tabs.addTab()->isShadow());
}

TEST(TabControlTest, BackAndForwardOfTheCurrentTab) {
    HistoryGui gui;
    TabControl tabs(&gui);
    const auto tab = tabs.addTab(std::string("A"));
    // Reports the address the tab was opened with as loaded; it is the same page, so B becomes the
    // next entry after it.
    tab->addHistory(std::string("A"), std::string("A"), true);  // the load report
    tab->addHistory(std::string("B"), std::string("B"), true);
    EXPECT_TRUE(tabs.canGoBack());
    EXPECT_FALSE(tabs.canGoForward());
    EXPECT_EQ(tabs.getPreviousUrl(), std::optional<std::string>("A"));
    // The step is made on the tab itself; the control sees it because it asks its current tab each
    // time.
    tab->switchPreviousHistory();
    EXPECT_TRUE(tabs.canGoForward());
    EXPECT_EQ(tabs.getNextUrl(), std::optional<std::string>("B"));
}

}  // namespace
}  // namespace vorn
