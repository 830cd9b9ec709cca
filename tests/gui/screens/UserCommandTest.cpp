#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screens/AloneScreens.h"
#include "screens/ValuesGui.h"
#include "gui/commands/ServerMethods.h"
#include "gui/screens/ProviderValues.h"
#include "gui/screens/UserCommand.h"

namespace vorn {
namespace {

using test::ValuesGui;

TEST(UserCommandTest, TheDialogWithoutAPageHoldsOnlyCancel) {
    ValuesGui gui;
    const std::string html = gui.Screens::htmlUBCDialog();
    EXPECT_NE(html.find("Edit Auto login"), std::string::npos);
    EXPECT_NE(html.find("button=0"), std::string::npos);
    EXPECT_EQ(html.find("Capture"), std::string::npos);
}

TEST(UserCommandTest, TheDialogShowsTheCapturedSlots) {
    ValuesGui gui;
    gui.tabs->addTab(std::optional<std::string>("https://shop.example/login"));
    gui.contentUrl = "https://shop.example/login";
    std::string html = gui.Screens::htmlUBCDialog();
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
    html = gui.Screens::htmlUBCDialog();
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


// ---- the group built alone over the fakes and its real peers

class UserCommandAlone : public ::testing::Test {
protected:
    UserCommandAlone() {
        screens.binding.contentUrl = page;
        screens.binding.lastUrl = page;
        screens.binding.homeAddress = std::string("home.example");
        screens.binding.icon = std::string("aWNvbg==");
    }
    std::optional<std::string> slot(std::size_t at) {
        const auto user = command.getUserCommand();
        const auto& elements = user->getMethods()->getList().front().getCustomEl();
        return elements && at < elements->size() ? std::optional((*elements)[at]) : std::nullopt;
    }
    const std::string page = "https://mail.example/inbox";
    test::AloneScreens screens;
    ProviderValues values{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.tabStrip()};
    UserCommand command{screens.context, screens.binding, screens.flow, screens.dialogs(), values};
};

TEST_F(UserCommandAlone, AFirstCaptureMakesTheCommandOfTheShownPageWithItsIcon) {
    EXPECT_EQ(command.getUserCommand(), nullptr);
    command.saveUserCommand("login", std::string("#user"), std::string("value"));
    const auto user = command.getUserCommand();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getType(), ControlType::USER);
    EXPECT_EQ(user->getUrl(), std::optional<std::string>(page));
    EXPECT_EQ(user->getIcon(), screens.binding.icon);
    EXPECT_EQ(user->getSpid(), std::optional<std::string>("home.example"));
    EXPECT_EQ(slot(0), std::optional<std::string>("#user"));

    command.saveUserCommand("password", std::string("#pw"));
    EXPECT_EQ(command.getUserCommand(), user) << "the next capture edits the same command";
    EXPECT_EQ(slot(1), std::optional<std::string>("#pw"));
    EXPECT_EQ(screens.flow.commands->getServerCommands().size(), 1u);
}

TEST_F(UserCommandAlone, TheDialogsButtonsStartACaptureAndTestTheCommand) {
    command.saveUserCommand("login", std::string("#user"));
    (void)command.htmlUBCDialog();
    const auto capture = screens.context.getButton(102);
    ASSERT_NE(capture, nullptr);
    capture->getAction()();
    EXPECT_EQ(screens.binding.captures, 1);
    EXPECT_EQ(command.getUbcIdSelector(), std::optional<std::string>("password"));
    EXPECT_EQ(screens.flow.screens.back(), VornCommand::BROWSER);

    const auto test = screens.context.getButton(4);
    ASSERT_NE(test, nullptr);
    const int renewals = screens.flow.buttonRenewals;
    test->getAction()();
    EXPECT_EQ(command.getUserCommand()->getType(), ControlType::USER_TEST);
    EXPECT_EQ(screens.binding.reloads, 1) << "the page is loaded again to try the command";
    EXPECT_EQ(screens.flow.buttonRenewals, renewals + 1);
}

TEST_F(UserCommandAlone, DeletingWaitsForTheStore) {
    command.saveUserCommand("login", std::string("#user"));
    screens.flow.storeInUse = true;
    command.saveUserCommand("DELETE", std::nullopt);
    EXPECT_NE(command.getUserCommand(), nullptr) << "kept while another program holds the store";
    screens.flow.storeInUse = false;
    command.saveUserCommand("DELETE", std::nullopt);
    EXPECT_EQ(command.getUserCommand(), nullptr);
}

}  // namespace
}  // namespace vorn
