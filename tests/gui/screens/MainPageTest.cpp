#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PageDom.h"
#include "ScreenGui.h"
#include "foundation/text/StringUtils.h"
#include "gui/screens/MainPage.h"

namespace vorn {
namespace {

using test::PageDom;
using test::ScreenGui;

// A new installation that asked to join the typed workspace: its join page
// is the current tab's page.
class JoinGui : public ScreenGui {
public:
    JoinGui() {
        getPrefsRecord()->setSetup(0);
        addTab();
        setAnswerStr(std::string("bank.example"));
        mainPage().workspaceJoin();
    }
    ~JoinGui() override { close(); }

    std::string field() {
        const PageDom page(mainPage().htmlWorkspace());
        const auto* input = page.byId("workspace-input");
        return input ? input->attributes.at("value") : std::string("<no field>");
    }
    std::optional<std::string> error() {
        const PageDom page(mainPage().htmlWorkspace());
        const auto* shown = page.byId("workspace-error");
        return shown ? std::optional<std::string>(shown->text) : std::nullopt;
    }
};

TEST(MainPageTest, TheJoinUnderWayIsTheOnlyOneItsHostsFailureSendsBack) {
    struct Row {
        const char* name;
        std::int32_t setup;
        const char* host;
        bool sentBack;
    };
    const Row rows[] = {
        {"the join page's host", 0, "bank.example", true},
        {"still new after the greeting", 1, "bank.example", true},
        {"another host", 0, "other.example", false},
        {"an installation set up meanwhile", 2, "bank.example", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        JoinGui gui;
        ASSERT_EQ(gui.loads, std::vector<std::string>{"https://bank.example/kelmar-join"});
        ASSERT_EQ(gui.getTabControl()->getCurrent()->getUrl(), std::optional<std::string>("https://bank.example/kelmar-join"));
        gui.getPrefsRecord()->setSetup(row.setup);

        EXPECT_EQ(gui.mainPage().workspaceJoinFailed(row.host, "(refused)"), row.sentBack);
        if (row.sentBack) {
            // The reason and the name stay for correction; the failed page is not kept.
            EXPECT_EQ(gui.context().getScreenType(), VornCommand::WORKSPACE);
            EXPECT_EQ(gui.error(), StringUtils::replace(gui.text(&VornRes::get_workspace_not_reached), "%s",
                                                        "bank.example") +
                                       " (refused)");
            EXPECT_EQ(gui.field(), "bank.example");
            EXPECT_EQ(gui.getTabControl()->getCurrent()->getUrl(), std::nullopt);
            // Told once: the join is over.
            EXPECT_FALSE(gui.mainPage().workspaceJoinFailed(row.host, "(refused)"));
        } else {
            EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
            EXPECT_EQ(gui.error(), std::nullopt);
            EXPECT_EQ(gui.field(), "");
        }
    }
}

TEST(MainPageTest, BackFromTheWorkspaceForgetsTheFailureAndANewJoinStartsClean) {
    JoinGui gui;
    ASSERT_TRUE(gui.mainPage().workspaceJoinFailed("bank.example", "(refused)"));
    gui.mainPage().workspaceBack();
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::WELCOME);
    EXPECT_EQ(gui.error(), std::nullopt);
    EXPECT_EQ(gui.field(), "");

    gui.setAnswerStr(std::string("team.example"));
    gui.mainPage().workspaceJoin();
    EXPECT_EQ(gui.error(), std::nullopt);
    EXPECT_FALSE(gui.mainPage().workspaceJoinFailed("bank.example", "(refused)"));
    EXPECT_TRUE(gui.mainPage().workspaceJoinFailed("team.example", "(timed out)"));
    EXPECT_EQ(gui.field(), "team.example");
}

TEST(MainPageTest, TheWorkspacePageTheCommandsNameIsTheGroupsAndAWipeDropsIt) {
    ScreenGui gui;
    gui.mainPage().setWorkspaceUrl(std::string("https://ws.example/join"));
    EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), std::optional<std::string>("https://ws.example/join"));
    gui.WebGuiScreens::wipe();
    EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), std::nullopt);
    EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), std::nullopt);
}

}  // namespace
}  // namespace vorn
