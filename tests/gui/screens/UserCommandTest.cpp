#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screens/ValuesGui.h"
#include "gui/commands/ServerMethods.h"

namespace vorn {
namespace {

using test::ValuesGui;

TEST(UserCommandTest, TheDialogWithoutAPageHoldsOnlyCancel) {
    ValuesGui gui;
    const std::string html = gui.WebGuiScreens::htmlUBCDialog();
    EXPECT_NE(html.find("Edit Auto login"), std::string::npos);
    EXPECT_NE(html.find("button=0"), std::string::npos);
    EXPECT_EQ(html.find("Capture"), std::string::npos);
}

TEST(UserCommandTest, TheDialogShowsTheCapturedSlots) {
    ValuesGui gui;
    gui.tabs->addTab(std::optional<std::string>("https://shop.example/login"));
    gui.contentUrl = "https://shop.example/login";
    std::string html = gui.WebGuiScreens::htmlUBCDialog();
    std::size_t count = 0;
    for (std::size_t at = html.find("NOT SELECTED"); at != std::string::npos; at = html.find("NOT SELECTED", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(html.find("Service URL"), std::string::npos);
    EXPECT_EQ(html.find("button=4"), std::string::npos);

    gui.userCommand().saveUserCommand("login", std::string("user"), std::string("id"));
    const auto user = gui.getUserCommand();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getType(), ControlType::USER);
    EXPECT_EQ(user->getDisplayName(), std::optional<std::string>("User: shop.example"));
    EXPECT_EQ(user->getSpid(), std::optional<std::string>("home.example"));
    html = gui.WebGuiScreens::htmlUBCDialog();
    EXPECT_NE(html.find("<span class='green'>user (id)</span>"), std::string::npos) << html;
    EXPECT_NE(html.find("<span class='green'> ()</span>"), std::string::npos);
    EXPECT_NE(html.find("Service URL: <span class='green'>https://shop.example/login</span>"), std::string::npos);
    for (const char* answer : {"button=4", "button=5", "button=6", "button=7", "button=101", "button=103"}) {
        EXPECT_NE(html.find(answer), std::string::npos) << answer;
    }
}

TEST(UserCommandTest, TestSaveAndDelete) {
    ValuesGui gui;
    gui.contentUrl = "https://shop.example/login";
    gui.userCommand().saveUserCommand("TEST", std::nullopt);  // none yet: created, slots empty
    auto user = gui.getUserCommand();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getType(), ControlType::USER);
    EXPECT_EQ(user->getName(), std::optional<std::string>("USER"));

    gui.userCommand().saveUserCommand("TEST", std::nullopt);
    EXPECT_EQ(user->getType(), ControlType::USER_TEST);
    EXPECT_EQ(user->getName(), std::optional<std::string>("shop.example"));
    EXPECT_EQ(gui.commandList().getServerCommands().size(), 1u);

    ServerMethod& method = user->getMethods()->getList()[0];
    const auto script = method.getScript();
    gui.userCommand().editMethod(method, "Login", std::string("x"), std::nullopt);
    gui.userCommand().editMethod(method, "TEST", std::string("x"), std::nullopt);
    EXPECT_EQ(method.getScript(), script);

    gui.userCommand().saveUserCommand("DELETE", std::nullopt);  // no service of that name: still removed
    EXPECT_EQ(gui.getUserCommand(), nullptr);
}

}  // namespace
}  // namespace vorn
