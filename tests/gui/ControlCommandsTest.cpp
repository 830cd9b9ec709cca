/*
 * Sends control commands to the gui as URL queries and checks the returned action type, the state
 * left behind and the operations reached. CommandGui replaces those operations with recorders, so
 * a test reads calls, loads, the tables or the preferences instead of starting a scanner or a
 * login. Commands that run as background tasks are recorded under a lock and read through
 * finishedTasks(). That method shuts the context down first, so it belongs after the last command
 * of a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestGui.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/tabs/TabControl.h"
#include "gui/navigation/WebGuiAction.h"

namespace vorn {
namespace {

using Type = WebGuiActionType;

// Tabs whose view of the index "boom" fails to come up.
class FailingTabs : public TabControl {
public:
    using TabControl::TabControl;
    // Throws before the base class is reached, so a failing selection leaves the current tab as it
    // was.
    std::shared_ptr<Tab> selectTab(const std::string& index) override {
        if (index == "boom") {
            throw std::runtime_error("no such view");
        }
        return TabControl::selectTab(index);
    }
};

// The generator with the operations the commands reach recorded.
class CommandGui : public test::TestGui {
public:
    // The tab control has to be on the strip before a test adds tabs through it. The gui and this
    // class share one command list, so commands added later by addCommand() are seen without
    // setting the list again.
    CommandGui() : tabs(std::make_shared<FailingTabs>(this)), commands_(std::make_shared<ServerCommands>()) {
        tabStrip().setTabControl(tabs);
        setServerCommands(commands_);
    }
    // Closes here, while the overrides and the members they write to still exist. In a base class
    // destructor both would already be gone.
    ~CommandGui() override { close(); }

    void startScan() override { calls.push_back("startScan"); }
    void stopScan() override { calls.push_back("stopScan"); }
    void browserBookmark() override { calls.push_back("bookmark"); }
    void browserReload() override { calls.push_back("reload"); }
    void stopBrowserActions() override { calls.push_back("stopBrowserActions"); }
    void editControls() override { calls.push_back("editControls"); }
    // Does nothing, so the command list holds just what addCommand() has put there.
    void readServerCommands() override {}
    // Records the command in place of running it. The lock is needed because tasks arrive on their
    // own threads.
    void runLocalFactorTask(VornCommand command) override {
        std::lock_guard lock(mutex_);
        tasks.push_back(command.toString());
    }
    // The answer comes from the flags of the test. By default adding a factor is refused and
    // removing one is permitted.
    bool allowComfortFactorChange(bool add) override { return add ? allowAdd : allowRemove; }

    // An action without a type comes back as OPEN, so a test that expects NTD or REFRESH also
    // fails when no type was set.
    Type run(const std::string& query) {
        const WebGuiAction action = processControlUrl("http://vorndirective?" + query);
        return action.getActionType().value_or(Type::OPEN);
    }
    // Returns the very object that went into the list, so a test can still change the command
    // after it was added.
    std::shared_ptr<ServerCommand> addCommand(const std::string& name, ControlType type,
                                              std::optional<std::string> url = std::nullopt) {
        auto command = std::make_shared<ServerCommand>();
        command->setName(name);
        command->setType(type);
        command->setUrl(std::move(url));
        commands_->insertOrUpdate(command);
        return command;
    }
    // The background tasks have ended.
    std::vector<std::string> finishedTasks() {
        // The shutdown must come before the copy, or a task still running could be missing from
        // the result.
        context().shutdown();
        std::lock_guard lock(mutex_);
        return tasks;
    }

    std::shared_ptr<TabControl> tabs;
    std::vector<std::string> calls;
    bool allowAdd = false;
    bool allowRemove = true;

private:
    std::shared_ptr<ServerCommands> commands_;
    // Guards tasks only; calls is written without it.
    std::mutex mutex_;
    std::vector<std::string> tasks;
};

TEST(ControlCommandsTest, ScreenCommandsShowTheirScreenWhateverTheLetterCase) {
    struct Row {
        const char* command;
        VornCommand screen;
    };
    const std::vector<Row> rows = {
        {"settings", VornCommand::SETTINGS}, {"Main", VornCommand::MAIN},       {"BROWSER", VornCommand::BROWSER},
        {"finish", VornCommand::FINISH},     {"working", VornCommand::WORKING}, {"workspace", VornCommand::WORKSPACE},
        {"show_browser", VornCommand::BROWSER},
    };
    // A new gui for each row, so that the screen left by an earlier row cannot make a later one
    // pass. Two names, BROWSER and show_browser, lead to the same screen.
    for (const Row& row : rows) {
        CommandGui gui;
        EXPECT_EQ(gui.run(std::string("command=") + row.command), Type::REFRESH) << row.command;
        EXPECT_EQ(gui.context().getScreenType(), row.screen) << row.command;
    }
    CommandGui gui;
    gui.setScreen(VornCommand::SETTINGS);
    // An unknown name answers NTD and must leave the screen alone, which is why a screen is set
    // first.
    EXPECT_EQ(gui.run("command=NO_SUCH_COMMAND"), Type::NTD);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::SETTINGS);
}

// The scan screen is set again before each command, since the stop is expected when a command
// arrives there. The lists are compared whole, so they also prove that scan stops nothing and that
// STOP_SCAN stops once, not twice.
TEST(ControlCommandsTest, TheScannerIsStoppedByEveryCommandButScan) {
    CommandGui gui;
    gui.setScreen(VornCommand::SCAN);
    EXPECT_EQ(gui.run("command=scan"), Type::REFRESH);
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"startScan"}));

    gui.calls.clear();
    gui.setScreen(VornCommand::SCAN);
    EXPECT_EQ(gui.run("command=STOP_SCAN"), Type::REFRESH);
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"stopScan"}));

    gui.calls.clear();
    gui.setScreen(VornCommand::SCAN);
    EXPECT_EQ(gui.run("command=MAIN"), Type::REFRESH);
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"stopScan"}));
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
}

TEST(ControlCommandsTest, TabCommands) {
    CommandGui gui;
    const auto first = gui.tabStrip().addTab("https://a.example/");
    const auto second = gui.tabStrip().addTab("https://b.example/");
    // The tab added last is the current one. The checks below need this start, so the test ends
    // here if it does not hold.
    ASSERT_EQ(gui.tabs->getCurrentTab(), second->getIndex());

    // No tab switch during an authentication.
    gui.setScreen(VornCommand::AUTH);
    EXPECT_EQ(gui.run("command=ACTIVATE_BROWSER_TAB&VALUE=" + first->getIndex()), Type::NTD);
    EXPECT_EQ(gui.tabs->getCurrentTab(), second->getIndex());

    gui.setScreen(VornCommand::BROWSER);
    // Cleared so that the list below holds only what the activation itself calls.
    gui.calls.clear();
    EXPECT_EQ(gui.run("command=ACTIVATE_BROWSER_TAB&VALUE=" + first->getIndex()), Type::REFRESH);
    EXPECT_EQ(gui.tabs->getCurrentTab(), first->getIndex());
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"stopBrowserActions"}));

    // A failing selection is dropped.
    EXPECT_EQ(gui.run("command=ACTIVATE_BROWSER_TAB&VALUE=boom"), Type::REFRESH);

    // Closes the current tab by its index, which leaves the second tab as the only one.
    EXPECT_EQ(gui.run("command=CLOSE_BROWSER_TAB&VALUE=" + first->getIndex()), Type::REFRESH);
    EXPECT_EQ(gui.tabs->getTab(first->getIndex()), nullptr);
    // An index that no tab has still answers REFRESH but removes nothing: two tabs less the one
    // closed above leave 1.
    EXPECT_EQ(gui.run("command=CLOSE_BROWSER_TAB&VALUE=999"), Type::REFRESH);
    EXPECT_EQ(gui.tabs->count(), 1);

    EXPECT_EQ(gui.run("command=ADD_BROWSER_TAB"), Type::REFRESH);
    EXPECT_EQ(gui.tabs->count(), 2);
    // Adding a tab leads to the main screen although the commands before it ran on the browser
    // screen.
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);

    gui.setScreen(VornCommand::BROWSER);
    gui.calls.clear();
    EXPECT_EQ(gui.run("command=CLOSE_BROWSER"), Type::REFRESH);
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"stopBrowserActions"}));
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
}

TEST(ControlCommandsTest, BrowserNavigationDependsOnTheScreen) {
    CommandGui gui;
    const auto tab = gui.tabs->addTab();
    // The tab stands at the entry added last, so back leads to the first page and forward from
    // there to the second.
    tab->addHistory(std::string("a"), std::string("https://a.example/"), true);
    tab->addHistory(std::string("b"), std::string("https://b.example/"), true);

    // On the browser back goes to the page before; reload and bookmark are the view's.
    gui.setScreen(VornCommand::BROWSER);
    gui.loads.clear();
    EXPECT_EQ(gui.run("command=BROWSER_BACK"), Type::REFRESH);
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://a.example/"}));
    EXPECT_EQ(gui.run("command=BROWSER_RELOAD"), Type::REFRESH);
    EXPECT_EQ(gui.run("command=BROWSER_BOOKMARK"), Type::NTD);
    // The exact list shows that back went through the history and called neither operation of the
    // view.
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"reload", "bookmark"}));

    // Off the browser only forward moves.
    gui.setScreen(VornCommand::MAIN);
    gui.loads.clear();
    gui.calls.clear();
    // Answers REFRESH but loads nothing. The back step made on the browser screen left the tab at
    // its first page, so forward still has the second one ahead.
    EXPECT_EQ(gui.run("command=BROWSER_BACK"), Type::REFRESH);
    EXPECT_TRUE(gui.loads.empty());
    EXPECT_EQ(gui.run("command=BROWSER_FORWARD"), Type::REFRESH);
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://b.example/"}));
    EXPECT_TRUE(gui.calls.empty());
}

TEST(ControlCommandsTest, ReloadOnTheMainScreenLoadsTheFirstRefreshCommand) {
    CommandGui gui;
    gui.setScreen(VornCommand::MAIN);
    // Without a refresh command there is nothing to load, yet the answer is still REFRESH.
    EXPECT_EQ(gui.run("command=BROWSER_RELOAD"), Type::REFRESH);
    EXPECT_TRUE(gui.loads.empty());

    // This one is added first but has another type, so the choice must go by type and then by
    // order: the first REFRESH command wins over the second. The view's own reload is not used
    // here.
    gui.addCommand("other", ControlType::BROWSER, std::string("https://no.example/"));
    gui.addCommand("r1", ControlType::REFRESH, std::string("https://first.example/"));
    gui.addCommand("r2", ControlType::REFRESH, std::string("https://second.example/"));
    EXPECT_EQ(gui.run("command=BROWSER_RELOAD"), Type::REFRESH);
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://first.example/"}));
    EXPECT_TRUE(gui.calls.empty());
}

TEST(ControlCommandsTest, ConfirmationLevelNeedsANumber) {
    CommandGui gui;
    auto provider = std::make_shared<VornProviderRecord>();
    provider->setName(std::string("p"));
    gui.tables().insertOrUpdateProvider(provider);

    // One command changes three places: the preferences, the stored level and the record of the
    // provider already in the table.
    EXPECT_EQ(gui.run("command=CONFIRMATION&VALUE=2"), Type::NTD);
    EXPECT_EQ(gui.prefs().getSecurityLevel(), 2);
    EXPECT_EQ(gui.tables().levels, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(provider->getSecurityLevel(), 2);

    // Reading just the leading digits would take "1.5" as 1 and "2x" as 2, so the whole value has
    // to be a number.
    for (const char* bad : {"x", "", "1.5", "2x"}) {
        EXPECT_EQ(gui.run(std::string("command=CONFIRMATION&VALUE=") + bad), Type::NTD) << bad;
    }
    EXPECT_EQ(gui.run("command=CONFIRMATION"), Type::NTD);
    EXPECT_EQ(gui.prefs().getSecurityLevel(), 2);
    // The level alone would not reveal an accepted "2x", because it is 2 already. The count of
    // stored levels does.
    EXPECT_EQ(gui.tables().levels.size(), 1u);
}

TEST(ControlCommandsTest, ProviderLevelCyclesAndIsStored) {
    CommandGui gui;
    EXPECT_EQ(gui.run("command=CHANGE_PROVIDER_LEVEL"), Type::NTD);  // no provider chosen

    auto provider = std::make_shared<VornProviderRecord>();
    provider->setName(std::string("p"));
    provider->setSecurityLevel(0);
    gui.context().setCurrentProvider(provider);
    std::vector<std::int32_t> seen;
    // Four steps from 0 go once past the end of the cycle: 1, 2, 0 and 1 again.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gui.run("command=CHANGE_PROVIDER_LEVEL"), Type::REFRESH);
        seen.push_back(provider->getSecurityLevel());
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 0, 1}));
    // The test never put the provider into the table, so finding it there proves that the command
    // stored it.
    ASSERT_NE(gui.tables().getProviderBySpId("p"), nullptr);
    EXPECT_EQ(gui.tables().getProviderBySpId("p")->getSecurityLevel(), 1);
    (void)gui.finishedTasks();
    // Counted after the tasks have ended; each of the four changes is stored once.
    EXPECT_EQ(gui.tables().providerStores.size(), 4u);
}

TEST(ControlCommandsTest, ServiceVisibilityToggles) {
    CommandGui gui;
    EXPECT_EQ(gui.run("command=CHANGE_SERVICE_VISIBILITY"), Type::NTD);
    auto service = std::make_shared<VornServiceRecord>();
    service->setName(std::string("s"));
    // Starts at 3 to show that a value other than 0 counts as visible: it goes to 0, not to 1 - 3
    // = -2. From 0 the next change gives 1.
    service->setVisibility(3);
    gui.context().setCurrentService(service);
    EXPECT_EQ(gui.run("command=CHANGE_SERVICE_VISIBILITY"), Type::REFRESH);
    EXPECT_EQ(service->getVisibility(), 0);
    EXPECT_EQ(gui.run("command=CHANGE_SERVICE_VISIBILITY"), Type::REFRESH);
    EXPECT_EQ(service->getVisibility(), 1);
    EXPECT_EQ(gui.tables().getServiceBySpId("s"), service);
}

TEST(ControlCommandsTest, PositionSwapsProvidersAndRerenders) {
    CommandGui gui;
    // Building the gui may already have refreshed, so the command is measured by the difference.
    // It answers NTD because it refreshes by itself, and exactly once.
    const int before = gui.refreshes();
    EXPECT_EQ(gui.run("command=POSITION&src=bank&target=shop"), Type::NTD);
    EXPECT_EQ(gui.tables().swaps, (std::vector<std::string>{"bank>shop"}));
    EXPECT_EQ(gui.refreshes(), before + 1);
}

TEST(ControlCommandsTest, RemoveStarDropsTheBookmarkAndAFailure) {
    CommandGui gui;
    gui.tables().bookmarks = {{std::string("3"), std::string("https://a.example/"), std::nullopt, std::nullopt, false}};
    // No stored bookmark has this id. The answer is REFRESH all the same and the one bookmark
    // stays.
    EXPECT_EQ(gui.run("command=REMOVE_STAR&VALUE=broken"), Type::REFRESH);
    EXPECT_EQ(gui.tables().bookmarks.size(), 1u);
    EXPECT_EQ(gui.run("command=REMOVE_STAR&VALUE=3"), Type::REFRESH);
    EXPECT_TRUE(gui.tables().bookmarks.empty());
}

TEST(ControlCommandsTest, LoginOperationsRunAsTasksWhenAllowed) {
    CommandGui gui;
    for (const char* command : {"CHANGE_PF", "ADD_CF", "REMOVE_CF", "RECOVER_VORN", "RECOVER_PF", "CF_BIOMETRIC"}) {
        // Every one of the six answers NTD, also those that start nothing, so only the recorded
        // tasks tell them apart. ADD_CF and CF_BIOMETRIC are the two missing from the list.
        EXPECT_EQ(gui.run(std::string("command=") + command), Type::NTD) << command;
    }
    // Adding a comfort factor is not allowed here, removing it is.
    auto tasks = gui.finishedTasks();  // each on its own thread, in any order
    std::sort(tasks.begin(), tasks.end());
    EXPECT_EQ(tasks, (std::vector<std::string>{"CHANGE_PF", "RECOVER_PF", "RECOVER_VORN", "REMOVE_CF"}));
}

TEST(ControlCommandsTest, CaptureStartTurnsTheUserMethodsIntoScripts) {
    CommandGui gui;
    const auto user = gui.addCommand("u", ControlType::USER);
    ServerMethods methods;
    ServerMethod login;
    login.setType(CommandType::LOGIN);
    login.setCachedScript(std::string("cached"));
    login.setCachedScriptTime(99);
    // Two entries, so that a change made to the first method alone would be noticed.
    methods.getList() = {login, login};
    user->setMethods(methods);

    // Starting a capture also switches the display to the browser and opens the editing of the
    // controls once.
    EXPECT_EQ(gui.run("command=UBC_INIT_CAPTURE"), Type::REFRESH);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::BROWSER);
    for (const ServerMethod& method : user->getMethods()->getList()) {
        EXPECT_EQ(method.getType(), CommandType::SCRIPT);
        EXPECT_EQ(method.getCachedScript(), std::nullopt);
        EXPECT_EQ(method.getCachedScriptTime(), 0);
    }
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"editControls"}));
}

TEST(ControlCommandsTest, LanguageSwitchesTheSettings) {
    CommandGui gui;
    // The value reaches the preferences exactly as it was sent.
    EXPECT_EQ(gui.run("command=SET_LANGUAGE&VALUE=cz"), Type::REFRESH);
    EXPECT_EQ(gui.prefs().getLanguage(), "cz");
}

}  // namespace
}  // namespace vorn
