/*
 * Tests what happens when the content view goes to an address: a pre-authentication that leaves a
 * page and comes back, server certificates that are accepted or compared, commands sent by a page,
 * and login scripts. The first tests use ValuesGui, where the clock and the page's certificate are
 * set by hand. The fixture further down builds ContentAddresses and its real peers over
 * AloneScreens, whose fakes record screens, loads, modes and scripts. A pre-authentication spans
 * several calls, so the order of the addresses given to processContentUrl() matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/AloneScreens.h"
#include "screens/ValuesGui.h"
#include "foundation/text/Base64.h"
#include "foundation/records/Serializer.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/commands/ServerVars.h"
#include "gui/screens/ContentAddresses.h"
#include "gui/screens/ControlAddresses.h"
#include "gui/screens/ProviderValues.h"
#include "gui/screens/SettingsScreens.h"
#include "gui/screens/UserCommand.h"
#include "gui/tabs/TabControl.h"
#include "gui/navigation/WebGuiAction.h"

namespace vorn {
namespace {

using Type = WebGuiActionType;

// A command whose pre-authentication starts on the bank's login page,
// goes to the identity provider and comes back to the bank.
ServerMethod preAuthMethod() {
    ServerMethod method;
    method.setType(CommandType::PREAUTH);
    // The start and the way back are patterns, hence the escaped dots, while the redirect is a
    // plain address that is opened as it stands.
    method.setUrl(std::string("https://bank\\.example/login.*"));
    method.setUrlRedirect(std::string("https://idp.example/start"));
    method.setUrlCheck(std::string("https://bank\\.example/back"));
    method.setSessionTime(600);
    return method;
}

std::shared_ptr<ServerCommand> addPreAuth(test::ValuesGui& gui) {
    return gui.add("bank", {preAuthMethod()}, ControlType::COMMAND);
}

TEST(ContentAddressesTest, APreAuthenticationRunsUntilItComesBackItsTimeEndsOrItsTabIsLeft) {
    enum class End { BACK, TIME, TAB };
    // Every way to end gets fresh screens, since a run leaves its level and its tabs behind.
    for (const End end : {End::BACK, End::TIME, End::TAB}) {
        test::ValuesGui gui;
        // The run belongs to the tab that is current when it starts, so there must be one before
        // the first address.
        gui.tabs->addTab(std::optional<std::string>("https://bank.example/login"));
        const auto command = addPreAuth(gui);
        // A reference to the command's own method, through which the level changes made by the
        // calls below are seen.
        const ServerMethod& method = command->getMethods()->getList()[0];

        const WebGuiAction start = gui.contentAddresses().processContentUrl("https://bank.example/login?a=1");
        EXPECT_EQ(start.getActionType(), std::optional<Type>(Type::OPEN));
        EXPECT_EQ(start.getUrl(), "https://idp.example/start");
        // Level 1 means started and level 2 means done; a run that is broken off stays at 1.
        EXPECT_EQ(method.getLevel(), 1);
        EXPECT_EQ(gui.contentAddresses().getPreAuthTime(), gui.clock->millis);
        EXPECT_EQ(gui.contentAddresses().getPreAuthUrl(), std::optional<std::string>("https://bank.example/login?a=1"));
        // While it runs no second one starts.
        EXPECT_EQ(gui.contentAddresses().getPreAauth(std::string("https://bank.example/login?b=2")), nullptr);

        if (end == End::TIME) {
            // The limit itself is already too late: a way back exactly PRE_AUTH_MILLIS after the
            // start no longer counts.
            gui.clock->millis += ContentAddresses::PRE_AUTH_MILLIS;
        } else if (end == End::TAB) {
            // The new tab becomes the current one, so the way back arrives in a tab the run did
            // not start in.
            gui.tabs->addTab(std::optional<std::string>("https://other.example/"));
        }
        // The same address is given in all three cases; only the clock or the tab decides whether
        // it is the way back or an ordinary page.
        const WebGuiAction back = gui.contentAddresses().processContentUrl("https://bank.example/back");
        if (end == End::BACK) {
            EXPECT_EQ(back.getActionType(), std::optional<Type>(Type::NTD));
            EXPECT_EQ(method.getLevel(), 2);
            // The session time is added to the clock as it is, so with 600 the session ends 600
            // ticks of the millisecond clock after the way back.
            EXPECT_EQ(method.getSessionExpiration(), gui.clock->millis + 600);
            ASSERT_FALSE(gui.loads.empty());
            EXPECT_EQ(gui.loads.back(), "https://bank.example/login?a=1");
        } else {
            EXPECT_EQ(back.getActionType(), std::optional<Type>(Type::PASS));
            EXPECT_EQ(method.getLevel(), 1);
        }
        // However the run ended, its time, address and method are cleared together, and -1 stands
        // for no run.
        EXPECT_EQ(gui.contentAddresses().getPreAuthTime(), -1);
        EXPECT_EQ(gui.contentAddresses().getPreAuthUrl(), std::nullopt);
        EXPECT_EQ(gui.contentAddresses().getPreAuthMethod(), nullptr);
    }
}

TEST(ContentAddressesTest, AnAcceptedCertificateCountsOnlyWhileThePageShowsIt) {
    test::ValuesGui gui;
    const Bytes certificate = {0x30, 0x82, 0x01, 0x0a};
    // Accepted under /login but asked for under /other: the host is what counts, not the path. The
    // shop host below stays unaccepted though the page shows the same certificate.
    gui.contentAddresses().addAuthCertificate(std::string("https://bank.example/login"), Base64::encode(certificate));
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://bank.example/other")));  // no page yet
    gui.pageCertificate = certificate;
    EXPECT_TRUE(gui.contentAddresses().isAuthCertificate(std::string("https://bank.example/other")));
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://shop.example/")));
    // The acceptance is still stored, but the page now shows other bytes, so it does not apply.
    gui.pageCertificate = Bytes{0x30, 0x00};
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://bank.example/other")));
    gui.pageCertificate = certificate;
    // Removal goes by host as well: "/" takes away what was added under /login.
    gui.contentAddresses().removeAuthCertificate(std::string("https://bank.example/"));
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://bank.example/other")));
}


// ---- the group built alone over the fakes and its real peers

class ContentAddressesAlone : public ::testing::Test {
protected:
    std::shared_ptr<ServerCommand> add(const std::string& name, ServerMethod method) {
        auto command = std::make_shared<ServerCommand>();
        command->setName(name);
        command->setDisplayName("Shown " + name);
        command->setSpid(std::string("sp"));
        command->setType(ControlType::COMMAND);
        ServerMethods list;
        list.getList() = {std::move(method)};
        command->setMethods(std::move(list));
        // The flow holds the same object that is returned, so a test can still set a certificate,
        // variables or a level after adding it.
        screens.flow.commands->insertOrUpdate(command);
        return command;
    }
    // The groups below take references to screens and to one another, so each must be declared
    // after those it is given; content, which needs controls and values, comes last.
    test::AloneScreens screens;
    ProviderValues values{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.tabStrip()};
    SettingsScreens settings{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.runPages()};
    UserCommand userCommand{screens.context, screens.binding, screens.flow, screens.dialogs(), values};
    ControlAddresses controls{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.codes(),
                              screens.topBar(), screens.tabStrip(), userCommand, settings, values};
    ContentAddresses content{screens.context, screens.binding,    screens.flow, screens.dialogs(), screens.codes(),
                             screens.topBar(), screens.tabStrip(), values,       controls};
};

// A content page's scan and main commands change the screens themselves:
// the scan screen before the binding's scan, the default mode kept once the
// binding has hidden the browser, though the binding only records.
TEST_F(ContentAddressesAlone, AContentPagesScanAndMainKeepTheScreensOwnState) {
    // Starts in BROWSER, so that DEFAULT afterwards shows a real change.
    screens.context.setDisplayMode(screens.binding, DisplayMode::BROWSER);
    std::vector<VornCommand> shownAtScan;
    screens.binding.scanning = [&] { shownAtScan = screens.flow.screens; };
    const WebGuiAction scan = content.processContentUrl("http://vorndirective?command=SCAN");
    EXPECT_EQ(scan.getActionType(), std::optional<Type>(Type::EMPTY));
    EXPECT_EQ(screens.binding.scans, 1);
    EXPECT_EQ(shownAtScan, std::vector<VornCommand>{VornCommand::SCAN});
    EXPECT_EQ(screens.context.getDisplayMode(), DisplayMode::DEFAULT);

    screens.context.setDisplayMode(screens.binding, DisplayMode::BROWSER);
    ASSERT_EQ(screens.context.getDisplayMode(), DisplayMode::BROWSER);
    // Drops the modes recorded so far; the check below then sees just what MAIN causes, a single
    // change to DEFAULT.
    screens.binding.modes.clear();
    (void)content.processContentUrl("http://vorndirective?command=MAIN");
    EXPECT_EQ(screens.binding.modes, std::vector<DisplayMode>{DisplayMode::DEFAULT});
    EXPECT_EQ(screens.context.getDisplayMode(), DisplayMode::DEFAULT);
    EXPECT_EQ(screens.flow.screens.back(), VornCommand::MAIN);
}

TEST_F(ContentAddressesAlone, APreAuthenticationHoldsTheTabItStartedInAndItsWayBackLoadsTheInterruptedPage) {
    const auto command = add("bank", preAuthMethod());
    for (const bool tabLeft : {false, true}) {
        // Both rounds share one command, and the first leaves it done. Without the reset the
        // second round would not start a pre-authentication.
        command->getMethods()->getList()[0].setLevel(0);  // not done yet
        screens.tabs->addTab(std::optional<std::string>("https://bank.example/login"));
        const WebGuiAction start = content.processContentUrl("https://bank.example/login?a=1");
        EXPECT_EQ(start.getActionType(), std::optional<Type>(Type::OPEN));
        EXPECT_EQ(start.getUrl(), "https://idp.example/start");
        if (tabLeft) {
            screens.tabs->addTab(std::optional<std::string>("https://other.example/"));
        }
        // Cleared before the way back, so the comparison covers that step alone: one load of the
        // interrupted page, query included, or none if the tab was left.
        screens.flow.loads.clear();
        const WebGuiAction back = content.processContentUrl("https://bank.example/back");
        EXPECT_EQ(back.getActionType(), std::optional<Type>(tabLeft ? Type::PASS : Type::NTD)) << tabLeft;
        EXPECT_EQ(screens.flow.loads,
                  tabLeft ? std::vector<std::string>{} : std::vector<std::string>{"https://bank.example/login?a=1"});
        EXPECT_EQ(content.getPreAuthUrl(), std::nullopt);
    }
}

TEST_F(ContentAddressesAlone, AMismatchedCertificateIsToldOnTheDeskAndTheMainScreenFollows) {
    const Bytes server = {0x30, 0x82, 0x01, 0x0a, 0x02, 0x01, 0x07};
    ServerMethod method;
    method.setType(CommandType::VALIDATE);
    method.setUrl(std::string("https://bank.example/"));
    add("bank", method)->setCertificate(Base64::encode(server));
    const std::optional<std::string> page = std::string("https://bank.example/login");

    // Differs from the stored certificate in the last byte only, which is enough to count as a
    // mismatch.
    screens.binding.certificate = Bytes{0x30, 0x82, 0x01, 0x0a, 0x02, 0x01, 0x08};
    EXPECT_FALSE(content.checkSiteCertificate(page));
    // No answer is scripted, so the dialog's first wait records its markup and cancels it; the
    // check then returns instead of blocking.
    ASSERT_EQ(screens.asked.size(), 1u);
    EXPECT_NE(screens.asked[0].find(screens.res(&VornRes::get_certificate_error)), std::string::npos);
    // AUTH comes from the error card and MAIN follows once it is closed.
    EXPECT_EQ(screens.flow.screens, (std::vector<VornCommand>{VornCommand::AUTH, VornCommand::MAIN}));
    EXPECT_EQ(screens.binding.cacheClears, 1);
    EXPECT_EQ(content.checkingCertificate().load(), 0) << "the next check may run once the card is closed";

    screens.binding.certificate = server;
    EXPECT_TRUE(content.checkSiteCertificate(page));
    // Still one dialog from before: a matching certificate passes without asking.
    EXPECT_EQ(screens.asked.size(), 1u);
}

TEST_F(ContentAddressesAlone, ALoginPageRunsItsScriptWithTheStoredValuesOnceTheUserAgrees) {
    const std::string page = "https://shop.example/login";
    ServerMethod method;
    method.setType(CommandType::LOGIN);
    method.setUrl(page);
    // The placeholder stands in single quotes here, but the script that runs has the value as a
    // double-quoted string: fill('{login}'); becomes fill("alice");.
    method.setScript(std::string("fill('{login}');"));
    const auto command = add("shop", method);
    ServerVars variables;
    ServerVar login;
    login.setName(std::string("login"));
    login.setValue(std::string("alice"));
    variables.getList().push_back(login);
    command->setVariables(variables);
    VornCoreBrowserVariable stored;
    stored.setVariableName(std::string("shop"));
    stored.setVariableValue(Serializer::serialize(variables));
    // The stored values are found under the command's provider and name, "sp" and "shop", so this
    // key must match what add() sets.
    screens.flow.variables["sp/shop"] = {stored};
    screens.tabs->addTab(std::optional<std::string>(page));
    // The tab and the binding must both show the login page, as they would when the user is really
    // on it.
    screens.binding.contentUrl = page;

    // One agreeing answer for one question; a second dialog would find no answer and be cancelled.
    screens.answers = {{1, std::nullopt}};
    content.checkServerCommands(page);
    ASSERT_EQ(screens.asked.size(), 1u) << "the user is asked before a login is filled in";
    EXPECT_NE(screens.asked[0].find("Shown shop"), std::string::npos);
    EXPECT_EQ(screens.binding.scripts, std::vector<std::string>{"fill(\"alice\");"});
}

}  // namespace
}  // namespace vorn
