/*
 * Checks what the interface keeps of a user's browsing and how it brings it back or removes it:
 * address lookup, history, stored tab sessions and the wipe. Tests put rows into the fixture's
 * tables or open tabs, call the interface, then read the tables, the tabs and the recorded loads.
 * Login parameters are cut from an address before it is stored, and filtered pages are left out of
 * both history and sessions. Restoring works the other way round: every stored row becomes a tab,
 * but one is loaded and the others can stay shadows until selected.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestGui.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/tabs/TabControl.h"

namespace vorn {
namespace {

// The generator with a tab set and the steps of a wipe recorded beside the
// tables' own.
class BrowsingGui : public test::TestGui {
public:
    BrowsingGui() : tabs(std::make_shared<TabControl>(this)), commands_(std::make_shared<ServerCommands>()) {
        tabStrip().setTabControl(tabs);
        setServerCommands(commands_);
    }
    // Closes while the overrides below are still in force; once this destructor has finished,
    // virtual calls would reach the base versions.
    ~BrowsingGui() override { close(); }

    // Does nothing, so the command list holds just what a test inserts.
    void readServerCommands() override {}
    void clearContentCache() override { tables().steps.push_back("cache"); }
    // The qualified call goes straight to the Screens code and bypasses virtual dispatch, as does
    // wipe below.
    std::optional<std::string> findUrl(const std::string& text) override { return Screens::findUrl(text); }
    void wipe() override { Screens::wipe(); }
    ServerCommands& commands() { return *commands_; }

    std::shared_ptr<TabControl> tabs;

private:
    std::shared_ptr<ServerCommands> commands_;
};

// Leaves the first and fourth fields unset. Entries are inactive unless a test asks otherwise,
// which the restore tests rely on.
VornBrowsingEntry entry(std::optional<std::string> url, std::optional<std::string> description, bool active = false) {
    return {std::nullopt, std::move(url), std::move(description), std::nullopt, active};
}

TEST(BrowsingDataTest, TypedWordsFindBookmarksBeforeServices) {
    BrowsingGui gui;
    // The third bookmark has no description, so the lookup must cope with a missing one, and an
    // empty search text must not match it.
    gui.tables().bookmarks = {entry(std::string("https://webmail.example/"), std::string("Mail")),
                              entry(std::string("https://news.example/"), std::string("News today")),
                              entry(std::string("https://none.example/"), std::nullopt)};
    auto mail = std::make_shared<VornServiceRecord>();
    mail->setName(std::string("m"));
    mail->setProviderName(std::string("mail"));
    mail->setProviderUrl(std::string("https://mail-service.example/"));
    auto bank = std::make_shared<VornServiceRecord>();
    bank->setName(std::string("b"));
    bank->setProviderName(std::string("Bank"));
    bank->setProviderUrl(std::string("https://bank.example/"));
    gui.tables().services = {mail, bank};

    struct Row {
        std::string typed;
        std::optional<std::string> found;
    };
    // "MAIL" fits both the bookmark "Mail" and the service provider "mail", so the webmail address
    // proves that bookmarks go first and that case is ignored. "bank" fits no bookmark and falls
    // through to the provider "Bank". The text must match as a whole: "news" and "Ma" are just
    // beginnings, and "News today x" is too long.
    const std::vector<Row> rows = {
        {"MAIL", std::string("https://webmail.example/")},
        {"bank", std::string("https://bank.example/")},
        {"news", std::nullopt},
        {"News today x", std::nullopt},
        {"Ma", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(gui.findUrl(row.typed), row.found) << row.typed;
    }
}

TEST(BrowsingDataTest, HistoryKeepsNoLoginParametersAndNoFilteredPage) {
    BrowsingGui gui;
    // A page without an address is not recorded, and neither is the next one, whose address
    // contains kelmar-binder. That leaves two rows from four calls.
    gui.addBrowserHistory(std::string("Shop"), std::nullopt, std::string());
    gui.addBrowserHistory(std::string("Binder"), std::string("https://id.example/kelmar-binder/x"), std::string());
    gui.addBrowserHistory(std::string("Back"), std::string("https://shop.example/r?authId=A&authKey=K&x=1"),
                          std::string());
    gui.addBrowserHistory(std::string("Icon"), std::string("https://shop.example/i"), std::string("iVBOR"));
    ASSERT_EQ(gui.tables().history.size(), 2u);
    EXPECT_EQ(gui.tables().history[0].url, std::optional<std::string>("https://shop.example/r?x=1"));
    ASSERT_EQ(gui.tables().bookmarkUpdates.size(), 2u);  // "" is an icon too: the tables ignore it
    EXPECT_EQ(gui.tables().bookmarkUpdates[1].url, std::optional<std::string>("https://shop.example/i"));
}

TEST(BrowsingDataTest, ATabsListKeepsNoLoginParameters) {
    BrowsingGui gui;
    const auto tab = gui.tabs->addTab(std::optional<std::string>());
    // The title is an address too, so it can carry a login parameter and has to be cut as well.
    // With no parameter left, the question mark goes too, and the title also loses its scheme.
    tab->addHistory(std::string("https://shop.example/r?authKey=K"), std::string("https://shop.example/r?authKey=K&bindingKey=B"),
                    true);
    EXPECT_EQ(tab->getUrl(), std::optional<std::string>("https://shop.example/r"));
    EXPECT_EQ(tab->getTitle(), std::optional<std::string>("shop.example/r"));
    ASSERT_FALSE(gui.tables().history.empty());
    EXPECT_EQ(gui.tables().history.back().url, std::optional<std::string>("https://shop.example/r"));
}

TEST(BrowsingDataTest, SessionsHoldTheUnfilteredTabsWithoutLoginParameters) {
    BrowsingGui gui;
    gui.tabs->addTab(std::optional<std::string>("https://id.example/kelmar-binder/x"));
    gui.tabs->addTab(std::optional<std::string>());
    const auto shop = gui.tabs->addTab(std::optional<std::string>("https://shop.example/r?x=1&LocalLinkSecret=S"));
    gui.tabs->addTab(std::optional<std::string>("https://news.example/"));
    // Selects a tab other than the last one opened, so the active flag is shown to follow the
    // selection and not the order of opening.
    gui.tabs->selectTab(shop->getIndex());
    gui.tabStrip().storeTabSessions();
    const auto& sessions = gui.tables().sessions;
    // Four tabs give two rows: the filtered page and the tab without an address are skipped. The
    // rest keep their order, so shop, opened third, comes first.
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].id, std::optional<std::string>(shop->getIndex()));
    EXPECT_EQ(sessions[0].url, std::optional<std::string>("https://shop.example/r?x=1"));
    EXPECT_TRUE(sessions[0].active);
    EXPECT_EQ(sessions[1].url, std::optional<std::string>("https://news.example/"));
    EXPECT_FALSE(sessions[1].active);
    for (const auto& session : sessions) {
        // Looks for the parameter in the description as well, since a text derived from the
        // address could still contain it.
        EXPECT_EQ(session.url->find("Secret"), std::string::npos);
        EXPECT_EQ(session.description->find("Secret"), std::string::npos);
    }
}

TEST(BrowsingDataTest, RestoringWithoutAnActiveTabLoadsTheLast) {
    BrowsingGui gui;
    gui.tables().sessions = {entry(std::string("https://a.example/"), std::string("a")),
                             entry(std::string("https://b.example/"), std::string("b")),
                             entry(std::string("https://c.example/"), std::string("c"))};
    const int before = gui.refreshes();
    gui.tabStrip().restoreTabSessions();
    const auto all = gui.tabs->getTabs();
    ASSERT_EQ(all.size(), 3u);
    // Restored tabs keep the order of the rows. With no active row the last one becomes current
    // and is the single one loaded; a and b wait as shadows.
    EXPECT_TRUE(all[0].second->isShadow());
    EXPECT_TRUE(all[1].second->isShadow());
    EXPECT_FALSE(all[2].second->isShadow());
    EXPECT_EQ(gui.tabs->getCurrentTab(), all[2].first);
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://c.example/"}));
    EXPECT_GT(gui.refreshes(), before);
}

TEST(BrowsingDataTest, RestoringAnActiveTabThatNeedsPreAuthenticationLoadsTheRedirect) {
    BrowsingGui gui;
    auto command = std::make_shared<ServerCommand>();
    command->setName(std::string("pre"));
    command->setType(ControlType::COMMAND);
    ServerMethod method;
    method.setType(CommandType::PREAUTH);
    method.setUrl(std::string("https://b\\.example/.*"));
    method.setUrlRedirect(std::string("https://id.example/pre"));
    method.setUrlCheck(std::string("https://b\\.example/done"));
    ServerMethods methods;
    methods.getList() = {method};
    command->setMethods(methods);
    gui.commands().insertOrUpdate(command);
    gui.tables().sessions = {entry(std::string("https://a.example/"), std::string("a")),
                             entry(std::string("https://b.example/x"), std::string("b"), true),
                             entry(std::string("https://c.example/"), std::string("c"))};
    gui.tabStrip().restoreTabSessions();
    const auto all = gui.tabs->getTabs();
    ASSERT_EQ(all.size(), 3u);
    // The active row wins over the last one, so c stays a shadow here although the previous test
    // loaded it.
    EXPECT_EQ(gui.tabs->getCurrentTab(), all[1].first);
    EXPECT_FALSE(all[1].second->isShadow());
    EXPECT_TRUE(all[2].second->isShadow());
    // The redirect is loaded in place of the tab's own address, which is kept as the
    // pre-authentication URL so that it isn't lost.
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://id.example/pre"}));
    EXPECT_EQ(gui.contentAddresses().getPreAuthUrl(), std::optional<std::string>("https://b.example/x"));
    // Reads the level through the test's own pointer to the command, so the restore must have
    // changed that same object.
    EXPECT_EQ(command->getMethods()->getList()[0].getLevel(), 1);
}

TEST(BrowsingDataTest, WipeRunsItsStepsInOrderAndLeavesOneEmptyTab) {
    BrowsingGui gui;
    // Gives each piece of state a value other than its wiped one, so that the checks after the
    // wipe can't pass merely because nothing was ever set.
    gui.mainPage().setWorkspaceUrl(std::string("https://ws.example/"));
    gui.setSearchText("typed");
    gui.topBar().setSearchPosition(4);
    gui.context().setCurrentProvider(std::make_shared<VornProviderRecord>());
    gui.context().setCurrentService(std::make_shared<VornServiceRecord>());
    gui.commands().insertOrUpdate(std::make_shared<ServerCommand>());
    gui.tabs->addTab(std::optional<std::string>("https://a.example/"));
    gui.tabs->addTab(std::optional<std::string>("https://b.example/"));
    gui.tables().sessions = {entry(std::string("https://a.example/"), std::string("a"))};
    const int before = gui.refreshes();

    gui.wipe();
    // The fixture's cache step and the tables' own steps go into one list, so comparing it as a
    // whole checks the order and also that no step runs twice.
    EXPECT_EQ(gui.tables().steps, (std::vector<std::string>{"cache", "sessions", "wipeData"}));
    EXPECT_TRUE(gui.tables().sessions.empty());
    EXPECT_TRUE(gui.commands().getServerCommands().empty());
    EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), std::nullopt);
    EXPECT_EQ(gui.topBar().getSearchText(), "");
    EXPECT_EQ(gui.topBar().getSearchPosition(), 0);
    EXPECT_EQ(gui.context().getCurrentProvider(), nullptr);
    EXPECT_EQ(gui.context().getCurrentService(), nullptr);
    EXPECT_EQ(gui.prefs().getSetup(), 0);
    // Both tabs are gone, but the tab set doesn't end up empty: one tab without an address
    // remains, as after closing the only tab in the strip.
    ASSERT_EQ(gui.tabs->count(), 1);
    EXPECT_EQ(gui.tabs->getCurrent()->getUrl(), std::nullopt);
    EXPECT_GT(gui.refreshes(), before);
}

}  // namespace
}  // namespace vorn
