/*
 * Checks the main menu, the greeting and the joining of a workspace, partly inside the whole gui
 * and partly with the page built over fakes that note what it asked. Pages are rendered to HTML
 * and parsed again, so many checks go by element and attribute. A join takes the typed answer,
 * loads the address made from it and remembers the host; a later failure for that host ends the
 * join and puts name and reason on the workspace page.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AloneScreens.h"
#include "FakeTables.h"
#include "PageDom.h"
#include "ScreenGui.h"
#include "foundation/text/StringUtils.h"
#include "gui/screens/MainMenuParts.h"
#include "gui/screens/MainPage.h"

namespace vorn {
namespace {

using test::PageDom;
using test::ScreenGui;

// A new installation that asked to join the typed workspace: its join page
// is the current tab's page.
class JoinGui : public ScreenGui {
public:
    // The typed answer must be set before workspaceJoin, which takes the name from there:
    // "bank.example" leads to a load of that host's /kelmar-join page. Setup step 0 marks the
    // installation as new.
    JoinGui() {
        getPrefsRecord()->setSetup(0);
        tabStrip().addTab();
        dialogs().setAnswerStr(std::string("bank.example"));
        mainPage().workspaceJoin();
    }
    ~JoinGui() override { close(); }

    // Each call renders the page afresh, so it shows the state at that moment. A missing field
    // gives its own marker text, which can't be taken for the empty field some checks expect.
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

// A failure sends the user back only if its host is that of the join and the setup hasn't reached
// step 2: steps 0 and 1 with bank.example do, other.example or step 2 don't.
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
        ASSERT_EQ(gui.tabStrip().getTabControl()->getCurrent()->getUrl(), std::optional<std::string>("https://bank.example/kelmar-join"));
        // Changed only now, after the constructor has joined with step 0, so the row with 2 plays
        // a setup that finished while the join was under way.
        gui.getPrefsRecord()->setSetup(row.setup);

        EXPECT_EQ(gui.mainPage().workspaceJoinFailed(row.host, "(refused)"), row.sentBack);
        if (row.sentBack) {
            // The reason and the name stay for correction; the failed page is not kept.
            EXPECT_EQ(gui.context().getScreenType(), VornCommand::WORKSPACE);
            // The expected text comes from the resources, with the host in place of %s and the
            // reason behind a space, so a change of wording there doesn't break the test.
            EXPECT_EQ(gui.error(), StringUtils::replace(gui.text(&VornRes::get_workspace_not_reached), "%s",
                                                        "bank.example") +
                                       " (refused)");
            EXPECT_EQ(gui.field(), "bank.example");
            EXPECT_EQ(gui.tabStrip().getTabControl()->getCurrent()->getUrl(), std::nullopt);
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

    gui.dialogs().setAnswerStr(std::string("team.example"));
    gui.mainPage().workspaceJoin();
    EXPECT_EQ(gui.error(), std::nullopt);
    // The second join has taken the first one's place, so a late failure of the first host is
    // ignored. That answer leaves the new join under way, as the next line shows.
    EXPECT_FALSE(gui.mainPage().workspaceJoinFailed("bank.example", "(refused)"));
    EXPECT_TRUE(gui.mainPage().workspaceJoinFailed("team.example", "(timed out)"));
    EXPECT_EQ(gui.field(), "team.example");
}

TEST(MainPageTest, TheWorkspacePageTheCommandsNameIsTheGroupsAndAWipeDropsIt) {
    ScreenGui gui;
    gui.mainPage().setWorkspaceUrl(std::string("https://ws.example/join"));
    EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), std::optional<std::string>("https://ws.example/join"));
    // The qualified name calls the Screens version itself, with no virtual dispatch to an override
    // further down.
    gui.Screens::wipe();
    EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), std::nullopt);
    EXPECT_EQ(gui.mainPage().getWorkspaceUrl(), std::nullopt);
}


// The page alone, over the dialog desk and the tab strip built alone.
class MainPageAlone : public ::testing::Test {
protected:
    MainPageAlone() { screens.context.setPersistence(tables); }

    // Apps may be added after the page was built, because it reads the tables when it renders.
    // Without a url the app has no address.
    void service(const std::string& name, std::optional<std::string> url, bool visible) {
        tables->addApp(name, std::move(url), visible);
    }
    // Runs the action of the page button that answers `answer`.
    void press(std::int32_t answer) {
        // An ASSERT in a helper leaves only the helper; the test goes on, so the checks after
        // press still run. The page must have been rendered before, since that is what registers
        // its buttons.
        const auto button = screens.context.getButton(answer);
        ASSERT_NE(button, nullptr) << answer;
        ASSERT_TRUE(button->getAction());
        button->getAction()();
    }

    test::AloneScreens screens;
    std::shared_ptr<test::FakeTables> tables = std::make_shared<test::FakeTables>();
    // Declared last because its initialiser uses screens, and members are built in the order of
    // declaration.
    MainPage page{screens.context, screens.binding, screens.flow, screens.dialogs(), screens.tabStrip()};
};

TEST_F(MainPageAlone, TheMainMenuShowsTheTablesFavouritesAndVisibleApps) {
    const PageDom waiting(page.htmlMain());
    EXPECT_EQ(waiting.byTag("a").size(), 1u);  // only the note's Refresh
    EXPECT_NE(page.htmlMain().find("Waiting for admin approval."), std::string::npos);

    tables->bookmarks.push_back(VornBrowsingEntry{"b1", std::string("https://bank.example/start"),
                                                  std::string("Bank <One>"), std::nullopt, false});
    service("mail", std::string("https://mail.example/"), true);
    service("hidden", std::string("https://hidden.example/"), false);
    // Of the three apps only mail gets a link: hidden isn't visible, and this one has no address
    // to load.
    service("nowhere", std::nullopt, true);
    const std::string html = page.htmlMain();
    const PageDom dom(html);
    EXPECT_EQ(html.find("Waiting for admin approval."), std::string::npos);
    // Compared as a list, so the order counts too: favourites first, then apps.
    std::vector<std::string> targets;
    for (const auto* link : dom.byTag("a")) {
        targets.push_back(link->attributes.at("href"));
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"https://load?https://bank.example/start",
                                                 "https://load?https://mail.example/"}));
    EXPECT_NE(html.find("Bank &lt;One&gt;"), std::string::npos);
    EXPECT_NE(html.find(ScreenContext::htmlCall(VornCommand::REMOVE_STAR, "b1")), std::string::npos);
    EXPECT_NE(html.find("App mail"), std::string::npos);
    EXPECT_EQ(html.find("App hidden"), std::string::npos);
    EXPECT_NE(dom.byId("main-search"), nullptr);

    // Stand-ins take the parts' places, the page's frame stays.
    class Marked : public MainMenuParts {
    public:
        std::string htmlMainMenuBookmark() override { return "<i id='b'></i>"; }
        std::string htmlMainMenuIcons() override { return "<i id='i'></i>"; }
        std::string htmlMainMenuEmpty() override { return "<i id='e'></i>"; }
    } marked;
    // The page keeps a plain pointer, so marked has to outlive each later rendering; as a local it
    // lasts to the end of this test. With entries in the tables the mark of the empty part isn't
    // placed.
    page.setMenuParts(&marked);
    EXPECT_EQ(page.htmlMain(), "<div id='main-normal'><i id='b'></i><i id='i'></i></div>"
                               "<div id='main-search' class='hidden d-flex justify-content-center'></div>");
}

TEST_F(MainPageAlone, TheWelcomesContinueGoesOnToTheWorkspaceScreen) {
    screens.context.setScreenType(VornCommand::WELCOME);
    const PageDom welcome(page.htmlWelcome());
    EXPECT_EQ(screens.flow.buttonRenewals, 1);
    EXPECT_NE(welcome.byTag("h1").front(), nullptr);
    // The flow's fake changes no screen type, so the WORKSPACE found next was set by the page
    // itself. The button renewals add up: one from rendering the welcome, one from this step.
    press(1);
    EXPECT_EQ(screens.context.getScreenType(), VornCommand::WORKSPACE);
    EXPECT_EQ(screens.flow.buttonRenewals, 2);
    EXPECT_EQ(screens.binding.refreshes, 1);
}

TEST_F(MainPageAlone, TheWorkspacesProceedJoinsTheTypedNameAndCancelGoesBack) {
    screens.context.setScreenType(VornCommand::WORKSPACE);
    const PageDom workspace(page.htmlWorkspace());
    ASSERT_NE(workspace.byId("workspace-input"), nullptr);
    ASSERT_NE(workspace.byId("workspace-confirm"), nullptr);
    ASSERT_NE(workspace.byId("workspace-cancel"), nullptr);

    screens.dialogs().setAnswerStr(std::string("team.example"));
    press(1);
    EXPECT_EQ(screens.flow.loads, std::vector<std::string>{"https://team.example/kelmar-join"});
    EXPECT_EQ(screens.dialogs().getAnswerStr(), std::optional<std::string>("https://team.example/kelmar-join"));

    // Rendered once more so that the page has its buttons for the cancel, which then adds no load
    // to the one from the join.
    page.htmlWorkspace();
    press(0);
    EXPECT_EQ(screens.context.getScreenType(), VornCommand::WELCOME);
    EXPECT_EQ(screens.flow.loads.size(), 1u);
}

TEST_F(MainPageAlone, AFailedJoinShowsTheWorkspaceAgainAndDropsThePageFromTheTab) {
    screens.dialogs().setAnswerStr(std::string("bank.example"));
    page.workspaceJoin();
    ASSERT_EQ(screens.flow.loads, std::vector<std::string>{"https://bank.example/kelmar-join"});
    const auto tab = screens.tabStrip().addTab();
    ASSERT_NE(tab, nullptr);
    // The flow's fake only notes the load, so the tab is given the join page by hand; otherwise
    // there would be no address for the failure to drop.
    tab->addHistory(std::nullopt, std::string("https://bank.example/kelmar-join"), false);

    screens.flow.step = 2;  // set up meanwhile: the failure is the browser's
    EXPECT_FALSE(page.workspaceJoinFailed("bank.example", "(refused)"));
    EXPECT_TRUE(screens.flow.screens.empty());

    screens.flow.step = 1;
    // Neither refusal ends the join: after step 2 and after another host, the right host at step 1
    // is still sent back.
    EXPECT_FALSE(page.workspaceJoinFailed("other.example", "(refused)"));
    EXPECT_TRUE(page.workspaceJoinFailed("bank.example", "(refused)"));
    EXPECT_EQ(screens.flow.screens, std::vector<VornCommand>{VornCommand::WORKSPACE});
    EXPECT_EQ(screens.binding.modes.back(), DisplayMode::DEFAULT);
    EXPECT_EQ(screens.tabStrip().getTabControl()->getCurrent()->getUrl(), std::nullopt);
    const PageDom again(page.htmlWorkspace());
    ASSERT_NE(again.byId("workspace-error"), nullptr);
    EXPECT_EQ(again.byId("workspace-error")->text,
              StringUtils::replace(screens.res(&VornRes::get_workspace_not_reached), "%s", "bank.example") +
                  " (refused)");
    EXPECT_EQ(again.byId("workspace-input")->attributes.at("value"), "bank.example");
}

}  // namespace
}  // namespace vorn
