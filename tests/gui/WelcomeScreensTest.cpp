#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PageDom.h"
#include "ScreensFixture.h"

namespace vorn {
namespace {

// The join address built from the typed workspace name.
TEST(WorkspaceJoinAddressTest, EachNameJoinsItsAddress) {
    struct Row {
        std::optional<std::string> typed;
        std::optional<std::string> joined;
    };
    const Row rows[] = {
        {"bank.example", "https://bank.example/kelmar-join"},
        {"bank.example/", "https://bank.example/kelmar-join"},  // the doubled "/" is collapsed
        {"bank.example/kelmar-join", "https://bank.example/kelmar-join"},
        {"bank.example/team/kelmar-join/x", "https://bank.example/team/kelmar-join/x"},
        {"https://bank.example/start", "https://bank.example/start"},  // as typed
        {"see https here", "see https here"},
        {"a//b", "https://a/b/kelmar-join"},
        {"a///b", "https://a//b/kelmar-join"},  // one pass from the left
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed.value_or("(none)"));
        EXPECT_EQ(MainPage::workspaceJoinAddress(row.typed), row.joined);
    }
}

class WelcomeScreensTest : public test::ScreensFixture {
protected:
    void showWelcome() {
        user.mark();
        gui->screens().setScreen(VornCommand::WELCOME);
        gui->refreshResources();
        ASSERT_TRUE(user.waitForText("Hello"));
    }
    void toWorkspace() {
        user.mark();
        user.tapUrl("http://vorndirective?button=1");
        ASSERT_TRUE(user.waitForId("workspace-input"));
    }
    std::vector<std::string> contentLoads() {
        std::vector<std::string> urls;
        for (const auto& page : host->pages("0")) {
            urls.push_back(page.url);
        }
        return urls;
    }
};

TEST_F(WelcomeScreensTest, TheGreetingLeadsToTheWorkspaceQuestion) {
    showWelcome();
    const test::PageDom welcome = user.dom();
    ASSERT_EQ(welcome.byTag("h1").size(), 1u);
    EXPECT_EQ(welcome.byTag("h1")[0]->text, "Hello");
    EXPECT_NE(user.html().find("<h1>Hello</h1>"), std::string::npos);
    bool continues = false;
    for (const auto& link : welcome.links()) {
        continues = continues || link == "http://vorndirective?button=1";
    }
    EXPECT_TRUE(continues);

    toWorkspace();
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::WORKSPACE);
    const test::PageDom page = user.dom();
    const auto* input = page.byId("workspace-input");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->attributes.at("type"), "url");
    EXPECT_EQ(input->attributes.at("data-type"), "workspace");
    EXPECT_EQ(input->attributes.at("autocomplete"), "off");
    EXPECT_EQ(input->attributes.at("value"), "");
    EXPECT_EQ(input->attributes.at("placeholder"), res(&VornRes::get_input_workspace));
    ASSERT_NE(page.byId("workspace-hints"), nullptr);
    ASSERT_NE(page.byId("workspace-div"), nullptr);
    const auto* check = page.byId("check-workspace");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->attributes.at("onclick"), "checkWorkspace();");
    EXPECT_EQ(check->text, res(&VornRes::get_join_workspace));
    EXPECT_NE(page.bodyText().find("What\u2019s the name of the workspace you want to join?"), std::string::npos);
    // Cancel and confirm wait hidden until the page script shows them.
    const auto* cancel = page.byId("workspace-cancel");
    const auto* confirm = page.byId("workspace-confirm");
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(confirm, nullptr);
    EXPECT_NE(cancel->attributes.at("class").find("hidden"), std::string::npos);
    EXPECT_NE(confirm->attributes.at("class").find("hidden"), std::string::npos);
    EXPECT_EQ(cancel->attributes.at("href"), "http://vorndirective?button=0");
    EXPECT_EQ(confirm->attributes.at("onclick"), "confirmWorkspace();");
    EXPECT_EQ(confirm->text, "Proceed");
}

TEST_F(WelcomeScreensTest, CancelGoesBackAndTheGreetingLeadsOnAgain) {
    showWelcome();
    toWorkspace();
    user.mark();
    ASSERT_TRUE(user.tapId("workspace-cancel"));
    ASSERT_TRUE(user.waitForText("Hello"));
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::WELCOME);
    toWorkspace();  // the greeting's own button was renewed
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::WORKSPACE);
}

TEST_F(WelcomeScreensTest, ATypedNameOpensItsJoinPageAndAnEmptyOneOnlyRedraws) {
    showWelcome();
    toWorkspace();
    user.mark();
    user.sendText("");
    ASSERT_TRUE(user.waitForId("workspace-input"));
    EXPECT_TRUE(contentLoads().empty());

    const std::size_t seen = host->pageCount("0");
    user.mark();
    user.sendText("bank.example/");
    host->waitForPageAfter("0", seen, std::chrono::seconds(30));
    ASSERT_FALSE(contentLoads().empty());
    EXPECT_EQ(contentLoads().back(), "https://bank.example/kelmar-join");
    EXPECT_EQ(gui->screens().dialogs().getAnswerStr(), std::optional<std::string>("https://bank.example/kelmar-join"));
}

}  // namespace
}  // namespace vorn
