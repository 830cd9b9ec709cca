#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../foundation/LogCapture.h"
#include "StoreWorkflow.h"
#include "TestGui.h"
#include "core/VornCoreChars.h"
#include "core/ports/VornCoreEnv.h"
#include "env/VornScreenPort.h"
#include "vocabulary/errors/IndexOutOfBoundsException.h"

namespace vorn {
namespace {

using test::TestGui;

class ScreenGui : public TestGui {
public:
    ~ScreenGui() override { close(); }
    void dialogDeleteProvider() override { ++deleteDialogs; }
    std::shared_ptr<ServerCommand> getUserCommand() override { return userCommand; }
    int deleteDialogs = 0;
    std::shared_ptr<ServerCommand> userCommand = std::make_shared<ServerCommand>();
};

TEST(ScreenStateTest, StartsOnTheMainScreen) {
    TestGui gui;
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    EXPECT_EQ(gui.context().getLastScreen(), VornCommand::MAIN);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::DEFAULT);
    EXPECT_EQ(gui.dialogs().getDialog(), std::nullopt);
    EXPECT_EQ(gui.dialogs().getAnswer(), 0);
    EXPECT_EQ(gui.topBar().getSearchText(), "");
    EXPECT_EQ(gui.topBar().getSearchPosition(), 0);
    EXPECT_EQ(gui.contentAddresses().getPreAuthTime(), -1);
    EXPECT_EQ(gui.contentAddresses().getPreAuthUrl(), std::nullopt);
    EXPECT_EQ(gui.contentAddresses().getPreAuthMethod(), nullptr);
    EXPECT_EQ(gui.runPages().getProcessStatus(), std::nullopt);
    EXPECT_EQ(FactorPrompts::SELECTOR_POLL_MILLIS, 300);
    EXPECT_EQ(gui.dialogs().getByteResponse(), std::nullopt);
    EXPECT_EQ(gui.dialogs().getByteResponseCount(), 0);
    EXPECT_EQ(gui.dialogs().getAnswerStr(), std::nullopt);
    EXPECT_EQ(gui.context().getCurrentProvider(), nullptr);
    EXPECT_EQ(gui.context().getCurrentService(), nullptr);
    EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), std::nullopt);
    EXPECT_EQ(gui.codes().getStoryTitle(), std::nullopt);
    EXPECT_EQ(gui.codes().getNewFactor(), 0);
    EXPECT_EQ(gui.context().assets().getFileCss(), "");
    EXPECT_EQ(gui.context().assets().getFileJs(), std::optional<std::string>(""));
}

TEST(ScreenStateTest, ResetNamesForgetsTheNamesAndClosesTheDialog) {
    TestGui gui;
    gui.context().setDisplayName(std::string("Alice"));
    gui.context().setProviderName(std::string("Bank"));
    gui.dialogs().setDialog(std::string("<p>x</p>"));
    gui.context().addButton("OK", 1, nullptr, std::nullopt);
    gui.resetNames();
    EXPECT_EQ(gui.context().getDisplayName(), std::nullopt);
    EXPECT_EQ(gui.context().getProviderName(), std::nullopt);
    EXPECT_EQ(gui.dialogs().getDialog(), std::nullopt);
    EXPECT_EQ(gui.context().getButton(1), nullptr);
}

TEST(ScreenStateTest, TransitionTable) {
    struct Row {
        VornCommand screen;
        DisplayMode mode;
        VornCommand lastScreen;   // MAIN unless the screen changes it
        bool statusCleared;
        bool dialogClosed;
        std::vector<std::string> loads;
    };
    const std::vector<Row> rows = {
        {VornCommand::MAIN, DisplayMode::DEFAULT, VornCommand::MAIN, false, true, {}},
        {VornCommand::SETTINGS, DisplayMode::DEFAULT, VornCommand::MAIN, true, true, {}},
        {VornCommand::TABS_MOBILE, DisplayMode::DEFAULT, VornCommand::TABS_MOBILE, true, true, {}},
        {VornCommand::DELETE_PROVIDER, DisplayMode::DEFAULT, VornCommand::MAIN, false, false, {}},
        {VornCommand::AUTH, DisplayMode::MYVORN, VornCommand::MAIN, false, false, {}},
        {VornCommand::WORKING, DisplayMode::DEFAULT, VornCommand::MAIN, false, false, {}},
        {VornCommand::BROWSER, DisplayMode::BROWSER, VornCommand::MAIN, false, false, {}},
        {VornCommand::MYVORN, DisplayMode::BROWSER, VornCommand::MAIN, false, false, {"https://home.example/vornsPage"}},
        {VornCommand::BACKUP, DisplayMode::BROWSER, VornCommand::MYVORN, false, false,
         {"https://home.example/backupPage"}},
        {VornCommand::UBC_SHOW_DIALOG, DisplayMode::DEFAULT, VornCommand::MAIN, false, false, {}},
        {VornCommand::UBC_INIT_CAPTURE, DisplayMode::BROWSER, VornCommand::MAIN, false, false, {}},
        {VornCommand::FINISH, DisplayMode::MYVORN, VornCommand::MAIN, false, false, {}},
        {VornCommand::SCAN, DisplayMode::MYVORN, VornCommand::MAIN, false, false, {}},
        {VornCommand::WELCOME, DisplayMode::MYVORN, VornCommand::MAIN, false, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.screen.toString());
        ScreenGui gui;
        gui.context().setDisplayMode(gui, DisplayMode::MYVORN);  // shows which screens set a mode
        gui.setMainStatus(std::string("status"));
        gui.setSearchText("typed");
        gui.dialogs().setDialog(std::string("<p>note</p>"));
        gui.setScreen(row.screen);
        EXPECT_EQ(gui.context().getDisplayMode(), row.mode);
        EXPECT_EQ(gui.context().getLastScreen(), row.lastScreen);
        EXPECT_EQ(gui.context().getMainStatus().has_value(), !row.statusCleared);
        EXPECT_EQ(gui.dialogs().getDialog().has_value(), !row.dialogClosed);
        EXPECT_EQ(gui.loads, row.loads);
        // Only the main screen keeps the address bar's text.
        EXPECT_EQ(gui.topBar().getSearchText(), row.screen == VornCommand::MAIN ? "typed" : "");
        EXPECT_EQ(gui.deleteDialogs, row.screen == VornCommand::DELETE_PROVIDER ? 1 : 0);
        EXPECT_EQ(gui.userCommand->getType(),
                  row.screen == VornCommand::UBC_SHOW_DIALOG ? ControlType::USER : ControlType::BROWSER);
    }
}

TEST(ScreenStateTest, NoScreenChangesNothing) {
    TestGui gui;
    gui.setScreen(VornCommand::SETTINGS);
    gui.setScreen(std::nullopt);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::SETTINGS);
}

TEST(ScreenStateTest, StoppingTheScanReturnsByTheLastScreen) {
    TestGui gui;
    gui.setScreen(VornCommand::MYVORN);
    gui.setScreen(VornCommand::SCAN);
    gui.codes().stopScan();
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    gui.setScreen(VornCommand::BACKUP);
    gui.setScreen(VornCommand::SCAN);
    const int refreshes = gui.refreshes();
    gui.codes().stopScan();
    EXPECT_EQ(gui.context().getLastScreen(), VornCommand::MAIN);  // the home page sets it back
    EXPECT_GT(gui.refreshes(), refreshes);
    EXPECT_EQ(gui.loads.back(), "https://home.example/vornsPage");
}

TEST(ScreenStateTest, AHomeAddressWithoutSchemeGetsHttps) {
    TestGui gui;
    gui.home = std::string("https://home.example");
    EXPECT_EQ(gui.getMyVornAddressLink(), std::optional<std::string>("https://home.example"));
    gui.home = std::string("");
    EXPECT_EQ(gui.getMyVornAddressLink(), std::optional<std::string>("https://"));
    gui.home = std::nullopt;
    EXPECT_EQ(gui.getMyVornAddressLink(), std::nullopt);
    gui.setScreen(VornCommand::MYVORN);
    EXPECT_TRUE(gui.loads.empty());  // no home: nothing to load
}

TEST(ScreenStateTest, LoadingAPageRecordsItInTheCurrentTab) {
    TestGui gui;
    gui.loadPage("https://a.example/");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::BROWSER);
    gui.tabStrip().setTabControl(std::make_shared<TabControl>(&gui));
    gui.tabStrip().getTabControl()->addTab();
    gui.loadPage("https://b.example/");
    const auto tab = gui.tabStrip().getTabControl()->getCurrent();
    ASSERT_TRUE(tab->getCurrent());
    EXPECT_EQ(tab->getUrl(), std::optional<std::string>("https://b.example/"));
    EXPECT_EQ(tab->getTitle(), std::optional<std::string>("b.example/"));
    EXPECT_FALSE(tab->getCurrent()->isConfimred());
}

TEST(ScreenStateTest, WebAssets) {
    TestGui gui;
    gui.context().setCatalogHost("catalog.example");
    gui.context().assets().setFileJs(std::string("var a='CATALOG_ADDRESS'; var b='CATALOG_ADDRESS';"));
    EXPECT_EQ(gui.context().assets().getFileJs(), std::optional<std::string>("var a='https://catalog.example/workspace/find?name='; "
                                                          "var b='https://catalog.example/workspace/find?name=';"));
    gui.context().assets().setFileJs(std::string("plain"));
    EXPECT_EQ(gui.context().assets().getFileJs(), std::optional<std::string>("plain"));
    gui.context().assets().setFileJs(std::nullopt);
    EXPECT_EQ(gui.context().assets().getFileJs(), std::nullopt);
    gui.context().assets().addFileFont(Bytes{1});
    gui.context().assets().addFileFont(std::nullopt);
    gui.context().assets().addFileFont(Bytes{2});
    EXPECT_EQ(gui.context().assets().getFileFont(1), Bytes{2});
    EXPECT_THROW(gui.context().assets().getFileFont(2), IndexOutOfBoundsException);
    EXPECT_THROW(gui.context().assets().getFileImg(0), IndexOutOfBoundsException);
    EXPECT_EQ(gui.manageStyle(), "<link rel='stylesheet' href='style.css'>");
    EXPECT_EQ(gui.manageJs(), "<script src='vorn.js' type='text/javascript'></script>");
}

TEST(ButtonRegistryTest, AddFindAndClean) {
    TestGui gui;
    EXPECT_EQ(gui.context().getButton(0), nullptr);
    const auto first = gui.context().addButton("A", 0, nullptr, std::nullopt);
    const auto second = gui.context().addButton("B", 0, [] {}, std::string("x"));
    EXPECT_EQ(gui.context().getButton(0), first);  // the first of a number
    EXPECT_EQ(first->getCss(), "vorn-button");
    EXPECT_EQ(second->getCss(), "x");
    EXPECT_EQ(gui.context().addMenuButton("M", 3, nullptr, std::nullopt)->getType(), ButtonType::NAVIGATION);
    const auto key = gui.context().addPinButton(3, std::string("pin-3"), Bytes{9}, ButtonType::KEYBOARD);
    EXPECT_EQ(gui.context().getPinButton(3), key);
    EXPECT_EQ(key->getText(), "OK");
    EXPECT_EQ(key->getCss(), "vorn-button");
    gui.cleanButtons();
    EXPECT_EQ(gui.context().getButton(0), nullptr);
    EXPECT_EQ(gui.context().getPinButton(3), nullptr);
}

TEST(ButtonRegistryTest, CancelAndBackButtons) {
    TestGui gui;
    EXPECT_EQ(gui.context().createCancelButton("Cancel", nullptr), "<a class='  '  href='http://vorndirective?button=0'>Cancel</a>   ");
    EXPECT_FALSE(gui.context().getButton(0)->getAction());
    gui.cleanButtons();
    bool back = false;
    EXPECT_EQ(gui.context().createBackButton("unused", [&back] { back = true; }),
              "<a class=' app-button  '  href='http://vorndirective?button=0'><svg><use "
              "xlink:href='sprite.svg#icon-chevron-left'></use></svg></a>   ");
    gui.context().getButton(0)->getAction()();
    EXPECT_TRUE(back);
}

std::shared_ptr<BrowserControlSet> control(const std::string& value, const std::string& id = "c",
                                           const std::string& spid = "sp") {
    auto set = std::make_shared<BrowserControlSet>();
    set->setBcValue(value);
    set->setBcId(id);
    set->setBcSpid(VornCoreChars::fromUtf8(std::string_view(spid)));
    return set;
}

std::string listed(const Screens& gui) {
    std::string out;
    for (const auto& command : const_cast<Screens&>(gui).getServerCommands()->getServerCommands()) {
        out += (out.empty() ? "" : ",") + command->getName().value_or("<none>") + "@" +
               command->getSpid().value_or("") + ":" + command->getType().toString();
    }
    return out;
}

TEST(ServerCommandReadingTest, WhatIsKeptAndTheSetupStep) {
    struct Row {
        const char* name;
        std::vector<std::shared_ptr<BrowserControlSet>> controls;
        std::string listed;
        int step;
        std::optional<std::string> workspace;
    };
    const std::vector<Row> rows = {
        {"empty store", {}, "", 0, std::nullopt},
        {"browser command under the control's id",
         {control("{name=\"ignored\",type=\"BROWSER\",url=\"https://mail.example\"}", "c-1", "sp-1")},
         "c-1@sp-1:BROWSER", 0, std::nullopt},
        {"disabled is not kept", {control("{name=\"n\",type=\"BROWSER\",disabled=\"true\"}")}, "", 0, std::nullopt},
        {"user, test, default and template commands are not kept",
         {control("{type=\"USER\"}", "1"), control("{type=\"USER_TEST\"}", "2"), control("{}", "3"),
          control("{type=\"TEMPLATE\"}", "4")},
         "", 0, std::nullopt},
        {"the other kinds are kept",
         {control("{type=\"REFRESH\"}", "r"), control("{type=\"BROWSER_TITLE\"}", "t"),
          control("{type=\"COMMAND\"}", "c"), control("{type=\"REPLICA_PATH\"}", "p"),
          control("{type=\"AUTHENTICATION\"}", "a"), control("{type=\"INDIVIDUAL\"}", "i")},
         "r@sp:REFRESH,t@sp:BROWSER_TITLE,c@sp:COMMAND,p@sp:REPLICA_PATH,a@sp:AUTHENTICATION,i@sp:INDIVIDUAL", 0,
         std::nullopt},
        {"proofing then workspace",
         {control("{type=\"PROOFING\"}"), control("{type=\"WORKSPACE\",url=\"https://w.example\"}")}, "", 2,
         "https://w.example"},
        {"workspace then proofing",
         {control("{type=\"WORKSPACE\",url=\"https://w.example\"}"), control("{type=\"PROOFING\"}")}, "", 2,
         "https://w.example"},
        {"the last workspace wins",
         {control("{type=\"WORKSPACE\",url=\"https://one.example\"}"),
          control("{type=\"WORKSPACE\",url=\"https://two.example\"}")},
         "", 1, "https://two.example"},
        {"the same id twice: replaced in place",
         {control("{type=\"REFRESH\",url=\"1\"}", "x"), control("{type=\"REFRESH\"}", "y"),
          control("{type=\"BROWSER_TITLE\",url=\"2\"}", "x")},
         "x@sp:BROWSER_TITLE,y@sp:REFRESH", 0, std::nullopt},
        {"text that cannot be read is skipped",
         {control("not kson"), control("{type=\"REFRESH\"}", "ok")}, "ok@sp:REFRESH", 0, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestGui gui;
        gui.prefs().setSetup(5);
        gui.controls = row.controls;
        gui.readServerCommands();
        EXPECT_EQ(listed(gui), row.listed);
        EXPECT_EQ(gui.prefs().getSetup(), row.step);
        EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), row.workspace);
    }
}

TEST(ServerCommandReadingTest, TheListIsReadOnceUntilTheControlsChange) {
    TestGui gui;
    gui.controls = {control("{type=\"REFRESH\"}", "a")};
    const auto first = gui.getServerCommands();
    gui.controls = {control("{type=\"REFRESH\"}", "b")};
    EXPECT_EQ(gui.getServerCommands(), first);
    gui.updateBrowserControl(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_NE(gui.getServerCommands(), first);
    EXPECT_EQ(listed(gui), "b@sp:REFRESH");
    // A workspace read earlier stays when no workspace command is left.
    gui.controls = {control("{type=\"WORKSPACE\",url=\"https://w.example\"}")};
    gui.init();
    gui.controls = {};
    gui.init();
    EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), std::optional<std::string>("https://w.example"));
}

// A failed run leaves the services as they are: only a link's withdrawal of
// the identity it made takes a server's services (the workflow does, before
// the screens hear of it). A pushed service of a server that holds no
// command here stays after an ordinary run failed.
TEST(ServerCommandReadingTest, AFailedRunKeepsThePushedServices) {
    TestGui gui;
    gui.runPages().beginRun();
    auto pushed = std::make_shared<VornServiceRecord>();
    pushed->setName(std::string("mail"));
    pushed->setScope(std::string("other.example"));
    gui.tables().insertOrUpdateService(pushed);
    ASSERT_TRUE(gui.endRun(Screens::RunEnd{}));
    ASSERT_EQ(gui.tables().getServices().size(), 1u);
    EXPECT_EQ(gui.tables().getServices().front()->getName(), std::optional<std::string>("mail"));
}

// Once a withdrawal took a server's commands, the screens read those left:
// the set-up step follows them, and the workspace goes when no workspace
// command is left (unlike a plain reading, which keeps it).
TEST(ServerCommandReadingTest, AWithdrawalLeavesTheWorkspaceOfTheCommandsLeft) {
    struct Row {
        const char* name;
        std::vector<std::shared_ptr<BrowserControlSet>> left;
        int step;
        std::optional<std::string> workspace;
    };
    const std::vector<Row> rows = {
        {"none left", {}, 0, std::nullopt},
        {"another server's workspace", {control("{type=\"WORKSPACE\",url=\"https://b.example\"}", "w", "sp.b")}, 1,
         "https://b.example"},
        {"another server's proofing", {control("{type=\"PROOFING\"}", "p", "sp.b")}, 2, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestGui gui;
        gui.controls = {control("{type=\"PROOFING\"}", "p", "sp.a"),
                        control("{type=\"WORKSPACE\",url=\"https://a.example\"}", "w", "sp.a")};
        gui.readServerCommands();
        ASSERT_EQ(gui.mainPage().getWorkspaceUrl(), std::optional<std::string>("https://a.example"));
        gui.controls = row.left;
        gui.browserControlsWithdrawn(VornCoreChars::fromUtf8(std::string_view("sp.a")));
        EXPECT_EQ(gui.prefs().getSetup(), row.step);
        EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), row.workspace);
    }
}

TEST(ServerCommandReadingTest, ParsingBadTextGivesNoneAndOneLine) {
    TestGui gui;
    test::LogCapture log;
    EXPECT_EQ(ScreenContext::parseCommand(std::string("{unclosed")), nullptr);
    EXPECT_EQ(log.linesWith("[WebGui]").size(), 1u);
    EXPECT_EQ(ScreenContext::parseCommand(std::nullopt), nullptr);
    EXPECT_EQ(log.linesWith("[WebGui]").size(), 2u);
    const auto command = ScreenContext::parseCommand(std::string("{name=\"n\",type=\"browser\"}"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getType(), ControlType::BROWSER);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

using test::TestGui;

std::shared_ptr<ServerCommand> command(ControlType type, const std::string& name) {
    auto c = std::make_shared<ServerCommand>();
    c->setType(type);
    c->setName(name);
    c->setDisplayName(std::string("Mail"));
    c->setUrl(std::string("https://mail.example"));
    c->setIcon(std::string("iVBOR"));
    return c;
}

TEST(ServiceEntriesTest, UpdateFromABrowserControlByType) {
    struct Row {
        ControlType type;
        bool disabled;
        bool existed;
        bool answer;
        bool servicePresent;
        bool deletedMark;
    };
    const std::vector<Row> rows = {
        {ControlType::BROWSER, false, false, true, true, false},
        {ControlType::BROWSER, false, true, false, true, false},
        {ControlType::INDIVIDUAL, false, false, true, true, false},
        {ControlType::USER_TEST, false, false, true, true, true},
        {ControlType::BROWSER, true, true, false, false, false},
        {ControlType::BROWSER, true, false, false, false, false},
        {ControlType::COMMAND, false, false, false, false, false},
        {ControlType::REFRESH, true, true, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type.toString() + (row.disabled ? " disabled" : "") + (row.existed ? " existing" : ""));
        TestGui gui;
        if (row.existed) {
            auto old = std::make_shared<VornServiceRecord>();
            old->setName(std::string("mail"));
            old->setImage(std::string("old-image"));
            old->setVisibility(0);
            gui.tables().insertOrUpdateService(old);
        }
        auto c = command(row.type, "mail");
        c->setDisabled(row.disabled);
        EXPECT_EQ(gui.updateProviderFromBrowserControl(*c, std::string("sp-1")), row.answer);
        const auto service = gui.tables().getServiceBySpId("mail");
        ASSERT_EQ(service != nullptr, row.servicePresent);
        if (service && row.type != ControlType::REFRESH) {
            EXPECT_EQ(service->getProviderName(), std::optional<std::string>("Mail"));
            EXPECT_EQ(service->getProviderUrl(), std::optional<std::string>("https://mail.example"));
            EXPECT_EQ(service->getScope(), std::optional<std::string>("sp-1"));
            EXPECT_EQ(service->getImage(), std::optional<std::string>("iVBOR"));
            EXPECT_EQ(service->getVisibility(), row.existed ? 0 : 1);
            EXPECT_EQ(service->isDeleted(), row.deletedMark);
        }
    }
}

TEST(ServiceEntriesTest, AnEmptyIconKeepsTheStoredImage) {
    TestGui gui;
    auto old = std::make_shared<VornServiceRecord>();
    old->setName(std::string("mail"));
    old->setImage(std::string("old-image"));
    gui.tables().insertOrUpdateService(old);
    auto c = command(ControlType::BROWSER, "mail");
    c->setIcon(std::string());
    gui.updateProviderFromBrowserControl(*c, std::nullopt);
    EXPECT_EQ(gui.tables().getServiceBySpId("mail")->getImage(), std::optional<std::string>("old-image"));
    // A user's command is "USER" in the tables, whatever it was called.
    auto user = command(ControlType::USER, "shop.example");
    EXPECT_TRUE(gui.updateProviderFromBrowserControl(*user, std::nullopt));
    EXPECT_NE(gui.tables().getServiceBySpId("USER"), nullptr);
    EXPECT_TRUE(gui.tables().getServiceBySpId("USER")->isDeleted());
}

TEST(ServiceEntriesTest, ReadingKeepsServicesAndStoresThemOnItsOwnThread) {
    TestGui gui;
    auto enabled = std::make_shared<BrowserControlSet>();
    enabled->setBcValue(std::string("{type=\"BROWSER\",displayName=\"Mail\",url=\"https://mail.example\"}"));
    enabled->setBcId(std::string("mail"));
    enabled->setBcSpid(VornCoreChars::fromUtf8(std::string_view("sp")));
    auto gone = std::make_shared<BrowserControlSet>();
    gone->setBcValue(std::string("{name=\"old\",type=\"BROWSER\",disabled=\"true\"}"));
    gone->setBcId(std::string("ignored"));
    auto old = std::make_shared<VornServiceRecord>();
    old->setName(std::string("old"));
    gui.tables().insertOrUpdateService(old);
    gui.controls = {enabled, gone};
    gui.readServerCommands();
    gui.context().shutdown();  // joins the store task
    EXPECT_NE(gui.tables().getServiceBySpId("mail"), nullptr);
    EXPECT_EQ(gui.tables().getServiceBySpId("mail")->getScope(), std::optional<std::string>("sp"));
    EXPECT_EQ(gui.tables().getServiceBySpId("old"), nullptr);  // deleted by the name in its record
    EXPECT_EQ(gui.tables().stores(), (std::vector<std::string>{"home.example"}));

    TestGui unchanged;
    unchanged.controls = {gone};
    unchanged.readServerCommands();
    unchanged.context().shutdown();
    EXPECT_TRUE(unchanged.tables().stores().empty());  // nothing created: no store
}

// An identity store of the core with browser controls, reached through the
// workflow's core environment.
class ControlStore : public VornCoreStoreEnv {
public:
    std::int32_t syncStore() override { return 1; }
    bool syncMemory() override { return true; }
    bool isStandbyMode() override { return false; }
};

using test::StoreWorkflow;

// The generator itself, reading the real store (not the tests' stand-in list).
class StoreGui : public TestGui {
public:
    ~StoreGui() override { close(); }

protected:
    std::vector<std::shared_ptr<BrowserControlSet>> storedBrowserControls() override {
        return Screens::storedBrowserControls();
    }
};

TEST(ServiceEntriesTest, CommandsAreReadFromTheWorkflowsStore) {
    auto store = std::make_shared<ControlStore>();
    auto set = std::make_shared<BrowserControlSet>();
    set->setBcValue(std::string("{type=\"REFRESH\",url=\"https://w.example/refresh\"}"));
    set->setBcId(std::string("r"));
    store->getBrowserControl().push_back(set);
    StoreGui gui;
    EXPECT_TRUE(gui.getServerCommands()->getServerCommands().empty());  // no workflow yet
    gui.context().setUserWorkflow(std::make_shared<StoreWorkflow>(std::make_shared<VornCoreEnv>(store, nullptr)));
    gui.readServerCommands();
    ASSERT_EQ(gui.getServerCommands()->getServerCommands().size(), 1u);
    // The commands are the generator's copies: the store's record is untouched.
    EXPECT_EQ(set->getBcId(), std::optional<std::string>("r"));
    EXPECT_EQ(gui.getServerCommands()->getServerCommands()[0]->getUrl(),
              std::optional<std::string>("https://w.example/refresh"));
}

TEST(ServiceEntriesTest, TheWorkflowReadsTheSettingsRecord) {
    TestGui gui;
    gui.prefs().setAppName(std::string("Desk"));
    gui.prefs().setAppColor(3);
    gui.prefs().setSecurityLevel(2);
    const VornGuiPrefs prefs = gui.getPrefs();
    EXPECT_EQ(prefs.appName, std::optional<std::string>("Desk"));
    EXPECT_EQ(prefs.realColor, 3);
    EXPECT_EQ(prefs.securityLevel, 2);
}

}  // namespace
}  // namespace vorn
