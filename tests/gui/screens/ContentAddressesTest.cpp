#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/ValuesGui.h"
#include "foundation/text/Base64.h"
#include "gui/commands/ServerMethods.h"
#include "gui/navigation/WebGuiAction.h"

namespace vorn {
namespace {

using Type = WebGuiActionType;

// A command whose pre-authentication starts on the bank's login page,
// goes to the identity provider and comes back to the bank.
std::shared_ptr<ServerCommand> addPreAuth(test::ValuesGui& gui) {
    ServerMethod method;
    method.setType(CommandType::PREAUTH);
    method.setUrl(std::string("https://bank\\.example/login.*"));
    method.setUrlRedirect(std::string("https://idp.example/start"));
    method.setUrlCheck(std::string("https://bank\\.example/back"));
    method.setSessionTime(600);
    return gui.add("bank", {method}, ControlType::COMMAND);
}

TEST(ContentAddressesTest, APreAuthenticationRunsUntilItComesBackItsTimeEndsOrItsTabIsLeft) {
    enum class End { BACK, TIME, TAB };
    for (const End end : {End::BACK, End::TIME, End::TAB}) {
        test::ValuesGui gui;
        gui.tabs->addTab(std::optional<std::string>("https://bank.example/login"));
        const auto command = addPreAuth(gui);
        const ServerMethod& method = command->getMethods()->getList()[0];

        const WebGuiAction start = gui.contentAddresses().processContentUrl("https://bank.example/login?a=1");
        EXPECT_EQ(start.getActionType(), std::optional<Type>(Type::OPEN));
        EXPECT_EQ(start.getUrl(), "https://idp.example/start");
        EXPECT_EQ(method.getLevel(), 1);
        EXPECT_EQ(gui.contentAddresses().getPreAuthTime(), gui.clock->millis);
        EXPECT_EQ(gui.contentAddresses().getPreAuthUrl(), std::optional<std::string>("https://bank.example/login?a=1"));
        // While it runs no second one starts.
        EXPECT_EQ(gui.contentAddresses().getPreAauth(std::string("https://bank.example/login?b=2")), nullptr);

        if (end == End::TIME) {
            gui.clock->millis += ContentAddresses::PRE_AUTH_MILLIS;
        } else if (end == End::TAB) {
            gui.tabs->addTab(std::optional<std::string>("https://other.example/"));
        }
        const WebGuiAction back = gui.contentAddresses().processContentUrl("https://bank.example/back");
        if (end == End::BACK) {
            EXPECT_EQ(back.getActionType(), std::optional<Type>(Type::NTD));
            EXPECT_EQ(method.getLevel(), 2);
            EXPECT_EQ(method.getSessionExpiration(), gui.clock->millis + 600);
            ASSERT_FALSE(gui.loads.empty());
            EXPECT_EQ(gui.loads.back(), "https://bank.example/login?a=1");
        } else {
            EXPECT_EQ(back.getActionType(), std::optional<Type>(Type::PASS));
            EXPECT_EQ(method.getLevel(), 1);
        }
        EXPECT_EQ(gui.contentAddresses().getPreAuthTime(), -1);
        EXPECT_EQ(gui.contentAddresses().getPreAuthUrl(), std::nullopt);
        EXPECT_EQ(gui.contentAddresses().getPreAuthMethod(), nullptr);
    }
}

TEST(ContentAddressesTest, AnAcceptedCertificateCountsOnlyWhileThePageShowsIt) {
    test::ValuesGui gui;
    const Bytes certificate = {0x30, 0x82, 0x01, 0x0a};
    gui.contentAddresses().addAuthCertificate(std::string("https://bank.example/login"), Base64::encode(certificate));
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://bank.example/other")));  // no page yet
    gui.pageCertificate = certificate;
    EXPECT_TRUE(gui.contentAddresses().isAuthCertificate(std::string("https://bank.example/other")));
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://shop.example/")));
    gui.pageCertificate = Bytes{0x30, 0x00};
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://bank.example/other")));
    gui.pageCertificate = certificate;
    gui.contentAddresses().removeAuthCertificate(std::string("https://bank.example/"));
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://bank.example/other")));
}

}  // namespace
}  // namespace vorn
