#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FakeTables.h"
#include "screens/AloneScreens.h"
#include "screens/ValuesGui.h"
#include "env/VornProviderRecord.h"
#include "gui/navigation/DirectiveUrl.h"
#include "gui/navigation/WebGuiAction.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/ControlAddresses.h"
#include "gui/screens/ProviderValues.h"
#include "gui/screens/SettingsScreens.h"
#include "gui/screens/UserCommand.h"
#include "gui/tabs/TabControl.h"

namespace vorn {
namespace {

using Type = WebGuiActionType;

// The control addresses with the login operations they reach through the
// flow recorded: what a binding or a test overrides still decides.
class ControlGui : public test::ValuesGui {
public:
    ~ControlGui() override { close(); }
    void runLocalFactorTask(VornCommand command) override { tasks.push_back(command.toString()); }
    bool allowComfortFactorChange(bool add) override { return add ? allowAdd : allowRemove; }

    std::vector<std::string> tasks;
    bool allowAdd = false;
    bool allowRemove = true;
};

TEST(ControlAddressesTest, EachAddressGivesItsActionThroughTheHostsHooks) {
    struct Row {
        std::string url;
        Type type;
        std::string target;  // the action's address
        bool command;  // the command branch ran: it resets the search position
        std::vector<std::string> tasks;
    };
    const std::string search = "https://www.google.com/search?q=";
    const std::vector<Row> rows = {
        {"http://vorndirective?command=CHANGE_PF", Type::NTD, "", true, {"CHANGE_PF"}},
        {"http://vorndirective?command=ADD_CF", Type::NTD, "", true, {}},  // not allowed
        {"http://vorndirective?command=REMOVE_CF", Type::NTD, "", true, {"REMOVE_CF"}},
        {"http://vorndirective?command=NO_SUCH", Type::NTD, "", true, {}},
        {"http://vorndirective?command=SETTINGS", Type::REFRESH, "", true, {}},
        {"http://vorndirective?openurl=shop.example", Type::OPEN, "https://shop.example", false, {}},
        {"http://vorndirective?openurl=cats", Type::OPEN, search + "cats", false, {}},
        {"http://vorndirective?search=mail", Type::OPEN, "https://mail.example/", false, {}},
        {"https://load?shop.example/a", Type::OPEN, "https://shop.example/a", false, {}},
        {"https://load", Type::NTD, "", false, {}},
        {"https://x.example/?INNER_URI=kelmar://run", Type::KELMAR, "kelmar://run", false, {}},
        {"file:///etc/passwd", Type::NTD, "file:///etc/passwd", false, {}},
    };
    for (const auto& row : rows) {
        ControlGui gui;
        gui.tables().addBookmark(std::string("https://mail.example/"), std::string("mail"), std::nullopt);
        gui.topBar().setSearchPosition(3);
        const WebGuiAction action = gui.controlAddresses().processControlUrl(row.url);
        EXPECT_EQ(action.getActionType(), std::optional<Type>(row.type)) << row.url;
        EXPECT_EQ(action.getUrl(), row.target) << row.url;
        EXPECT_EQ(gui.topBar().getSearchPosition(), row.command ? 0 : 3) << row.url;
        if (row.url.ends_with("SETTINGS")) {
            EXPECT_EQ(gui.context().getScreenType(), VornCommand::SETTINGS);
        }
        EXPECT_EQ(gui.tasks, row.tasks) << row.url;
    }
}

TEST(ControlAddressesTest, TheProviderLevelGoesRoundAndNeedsACurrentProvider) {
    ControlGui gui;
    const std::string url = "http://vorndirective?command=CHANGE_PROVIDER_LEVEL";
    EXPECT_EQ(gui.controlAddresses().processControlUrl(url).getActionType(), std::optional<Type>(Type::NTD));
    auto provider = std::make_shared<VornProviderRecord>();
    provider->setSecurityLevel(1);
    gui.context().setCurrentProvider(provider);
    for (const std::int32_t expected : {2, 0, 1}) {
        EXPECT_EQ(gui.controlAddresses().processControlUrl(url).getActionType(), std::optional<Type>(Type::REFRESH));
        EXPECT_EQ(provider->getSecurityLevel(), expected);
    }
}

TEST(ControlAddressesTest, ALaunchShowsTheAuthentication) {
    ControlGui gui;
    const WebGuiAction action = gui.controlAddresses().processControlUrl("kelmar://run?x=1");
    EXPECT_EQ(action.getActionType(), std::optional<Type>(Type::KELMAR));
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::AUTH);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::AUTH);
}


// ---- the group built alone over the fakes and its real peers

class ControlAddressesAlone : public ::testing::Test {
protected:
    ControlAddressesAlone() { screens.context.setPersistence(tables); }
    WebGuiAction command(const std::string& name) {
        WebGuiAction action;
        controls.processCommand(*DirectiveUrl::parse("http://vorndirective?command=" + name), action);
        return action;
    }
    test::AloneScreens screens;
    std::shared_ptr<test::FakeTables> tables = std::make_shared<test::FakeTables>();
    ProviderValues values{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.tabStrip()};
    SettingsScreens settings{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.runPages()};
    UserCommand userCommand{screens.context, screens.binding, screens.flow, screens.dialogs(), values};
    ControlAddresses controls{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.codes(),
                              screens.topBar(), screens.tabStrip(), userCommand, settings, values};
};

TEST_F(ControlAddressesAlone, AnAnswerStopsTheAlertAndAnswersTheOpenDialog) {
    struct Row {
        std::string query;
        std::vector<std::string> calls;  // asked of the flow: none
        bool alertsStop;
        bool answered;  // the open dialog closed with the answers given
        std::int32_t answer;
        std::optional<std::string> text;
        OptBytes bytes;
    };
    const Bytes& divider = CodeScreens::pictureDivider();
    Bytes key{'k'};
    key.insert(key.end(), divider.begin(), divider.end());
    const std::vector<Row> rows = {
        {"button=3", {}, true, true, 3, std::nullopt, std::nullopt},
        {"textresult=Jo", {}, true, true, 1, std::string("Jo"), std::nullopt},
        {"selection=7", {}, true, true, 0, std::nullopt, Bytes{0x07}},
        {"selection=8", {}, true, true, 0, std::nullopt, std::nullopt},  // no such choice: answered empty
        {"pin=4", {}, true, false, 0, std::nullopt, key},
        {"pin=9", {}, true, false, 0, std::nullopt, std::nullopt},  // no such key
        {"pin=x", {}, true, false, 0, std::nullopt, std::nullopt},  // no number: nothing is pressed
        {"command=SETTINGS", {}, false, false, 0, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        screens.flow.calls.clear();
        const auto ticket = screens.dialogs().openDialog([&] {
            screens.context.addButton("OK", 3, nullptr, std::nullopt);
            screens.context.addPinButton(7, std::string("choice-7"), Bytes{0x07}, ButtonType::SELECTION);
            screens.context.addPinButton(4, std::string("pin-4"), Bytes{'k'}, ButtonType::REPLICA);
            return std::string("<p>q</p>");
        });
        screens.binding.alerts.clear();
        (void)controls.processControlUrl("http://vorndirective?" + row.query);
        EXPECT_EQ(screens.flow.calls, row.calls) << row.query;
        EXPECT_EQ(!screens.binding.alerts.empty(), row.alertsStop) << row.query;
        for (const auto& alert : screens.binding.alerts) {
            EXPECT_TRUE(alert == "sound ends" || alert == "vibration ends") << row.query << ": " << alert;
        }
        EXPECT_EQ(screens.dialogs().getAnswer(), row.answer) << row.query;
        EXPECT_EQ(screens.dialogs().getAnswerStr(), row.text) << row.query;
        EXPECT_EQ(screens.dialogs().getByteResponse(), row.bytes) << row.query;
        if (row.query.starts_with("command=")) {
            ASSERT_FALSE(screens.flow.screens.empty());
            EXPECT_EQ(screens.flow.screens.back(), VornCommand::SETTINGS);
        }
        EXPECT_EQ(ticket->isClosed(), row.answered) << row.query;
        EXPECT_EQ(screens.dialogs().getDialog().has_value(), !row.answered) << row.query;
        if (row.answered) {
            const auto result = ticket->await();
            EXPECT_FALSE(result.cancelled) << row.query;
            EXPECT_EQ(result.answer, row.answer) << row.query;
        }
        screens.dialogs().setDialog(std::nullopt);
    }
}

TEST_F(ControlAddressesAlone, AButtonWithAnActionRunsItAndTheDialogStaysOpen) {
    int ran = 0;
    const auto ticket = screens.dialogs().openDialog([&] {
        screens.context.addButton("Copy", 2, [&ran] { ++ran; }, std::nullopt);
        return std::string("<p>card</p>");
    });
    (void)controls.processControlUrl("http://vorndirective?button=2");
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(ticket->isClosed());
    EXPECT_EQ(screens.dialogs().getAnswer(), 2);
    screens.dialogs().setDialog(std::nullopt);
    EXPECT_TRUE(ticket->await().cancelled);
}

TEST_F(ControlAddressesAlone, TheTypedCodeIsAskedAndGoesToTheBinding) {
    screens.answers.push_back({1, std::string("  code-1 \n")});
    (void)command("ENTER_CODE");
    ASSERT_EQ(screens.asked.size(), 1u);
    EXPECT_NE(screens.asked[0].find("vorn-text-input"), std::string::npos) << screens.asked[0];
    EXPECT_EQ(screens.binding.codes, std::vector<std::string>{"code-1"});
}

// The scan screen is the screens' own: it shows before the binding's scan
// starts and gives way (to the link screen it came from, else the main one)
// once the binding's scan has ended, though the binding only counts.
TEST_F(ControlAddressesAlone, TheScanScreenShowsBeforeTheBindingsScanAndGivesWayAfterItsEnd) {
    std::vector<std::vector<VornCommand>> shownAtScan;
    std::vector<DisplayMode> modeAtScan;
    screens.binding.scanning = [&] {
        shownAtScan.push_back(screens.flow.screens);
        modeAtScan.push_back(screens.context.getDisplayMode());
    };
    for (const VornCommand last : {VornCommand::MAIN, VornCommand::MYVORN}) {
        SCOPED_TRACE(last.toString());
        screens.context.setLastScreen(last);
        screens.context.setScreenType(VornCommand::MAIN);
        screens.context.setDisplayMode(screens.binding, DisplayMode::AUTH);
        screens.flow.screens.clear();
        shownAtScan.clear();
        modeAtScan.clear();
        const int scans = screens.binding.scans;
        const int scanEnds = screens.binding.scanEnds;

        EXPECT_EQ(command("SCAN").getActionType(), std::optional<Type>(Type::REFRESH));
        EXPECT_EQ(screens.binding.scans, scans + 1);
        EXPECT_EQ(shownAtScan, (std::vector<std::vector<VornCommand>>{{VornCommand::SCAN}}));
        EXPECT_EQ(modeAtScan, std::vector<DisplayMode>{DisplayMode::DEFAULT});

        screens.context.setScreenType(VornCommand::SCAN);  // what the real flow does
        const int refreshes = screens.binding.refreshes;
        EXPECT_EQ(command("STOP_SCAN").getActionType(), std::optional<Type>(Type::REFRESH));
        EXPECT_EQ(screens.binding.scanEnds, scanEnds + 1);
        ASSERT_EQ(shownAtScan.size(), 2u);
        EXPECT_EQ(shownAtScan[1], std::vector<VornCommand>{VornCommand::SCAN}) << "the screen waits for the scan's end";
        EXPECT_EQ(screens.flow.screens, (std::vector<VornCommand>{VornCommand::SCAN, last}));
        EXPECT_GT(screens.binding.refreshes, refreshes);
    }
}

TEST_F(ControlAddressesAlone, TheTabCommandsMoveTheTabStrip) {
    const auto tab = screens.tabs->addTab();
    tab->addHistory(std::string("a"), std::string("https://a.example/"), true);
    tab->addHistory(std::string("b"), std::string("https://b.example/"), true);
    screens.context.setScreenType(VornCommand::BROWSER);
    EXPECT_EQ(command("BROWSER_BACK").getActionType(), std::optional<Type>(Type::REFRESH));
    EXPECT_EQ(screens.flow.loads, std::vector<std::string>{"https://a.example/"});
    EXPECT_EQ(screens.binding.actionStops, 0);

    EXPECT_EQ(command("ADD_BROWSER_TAB").getActionType(), std::optional<Type>(Type::REFRESH));
    EXPECT_EQ(screens.tabs->count(), 2);
    EXPECT_EQ(screens.flow.screens.back(), VornCommand::MAIN);
}

TEST_F(ControlAddressesAlone, ATypedNameOpensItsBookmarkAndALoginCommandStartsItsTaskWhenAllowed) {
    tables->addBookmark(std::string("https://mail.example/"), std::string("mail"), std::nullopt);
    const WebGuiAction found = controls.processControlUrl("http://vorndirective?search=mail");
    EXPECT_EQ(found.getActionType(), std::optional<Type>(Type::OPEN));
    EXPECT_EQ(found.getUrl(), "https://mail.example/");

    screens.flow.calls.clear();
    (void)command("CHANGE_PF");
    (void)command("ADD_CF");  // not allowed here
    screens.flow.comfortChangeAllowed = true;
    (void)command("REMOVE_CF");
    EXPECT_EQ(screens.flow.calls, (std::vector<std::string>{"task CHANGE_PF", "task REMOVE_CF"}));
}

}  // namespace
}  // namespace vorn
