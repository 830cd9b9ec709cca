/*
 * Renders fragments of the main page from in-memory tables and checks the HTML after PageDom has
 * parsed it. A test fills the tables through the fixture's helpers, asks mainPage() for a fragment
 * or the whole page, and reads ids, classes, links and texts from the parsed result. The fixture
 * and the screens' context share one tables object, so rows changed after construction show up in
 * the next render, and some tests render twice to compare both states.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeTables.h"
#include "PageDom.h"
#include "gui/views/WebGuiViews.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {
namespace {

// The main page's favourites grid, workspace applications and waiting note.
class MainMenuTest : public ::testing::Test {
protected:
    // Member initialisers have run before this body, so tables already exists when it is handed to
    // the context.
    MainMenuTest() : gui(std::make_shared<WebGuiViews>(MemoryResourceLoader())) {
        gui->screens().context().setPersistence(tables);
    }

    // Appends without looking for a duplicate id; the order of the calls is the order in which the
    // grid shows the favourites.
    void favourite(const std::string& id, const std::string& url, const std::string& title) {
        tables->bookmarks.push_back(VornBrowsingEntry{id, url, title, std::nullopt, false});
    }
    void service(const std::string& name, std::optional<std::string> url, bool visible) {
        tables->addApp(name, std::move(url), visible);
    }

    std::shared_ptr<test::FakeTables> tables = std::make_shared<test::FakeTables>();
    std::shared_ptr<WebGuiViews> gui;
};

TEST_F(MainMenuTest, NoFavouriteNoSection) { EXPECT_EQ(gui->screens().mainPage().htmlMainMenuBookmark(), ""); }

// Nine is the smallest count past the limit: cells 0 to 7 stay visible and cell 8 is hidden.
TEST_F(MainMenuTest, FavouritesPastEightWaitBehindShowAll) {
    for (int i = 0; i < 9; ++i) {
        favourite("b" + std::to_string(i), "https://bank" + std::to_string(i) + ".example/start", "Bank " + std::to_string(i));
    }
    const std::string html = gui->screens().mainPage().htmlMainMenuBookmark();
    const test::PageDom page(html);
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(page.byId("starred-all-button"), nullptr);
    EXPECT_EQ(page.byId("starred-all-button")->attributes.at("onclick"), "showStarredAll();");
    ASSERT_NE(page.byId("starred-hide-button"), nullptr);
    EXPECT_NE(page.byId("starred-hide-button")->attributes.at("class").find("hidden"), std::string::npos);
    std::vector<const test::PageDom::Element*> cells;
    for (const auto* div : page.byTag("div")) {
        // rfind with position 0 is a starts-with test, so a cell that carries further classes
        // after the column ones still counts.
        if (div->attributes.count("class") && div->attributes.at("class").rfind("col-6 col-sm-4 col-md-3", 0) == 0) {
            cells.push_back(div);
        }
    }
    ASSERT_EQ(cells.size(), 9u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Compares two truth values, which checks both directions: a hidden cell among the first
        // eight fails just as a visible ninth does.
        EXPECT_EQ(cells[i]->attributes.at("class").find("starred-div hidden") != std::string::npos, i >= 8) << i;
    }
    const auto links = page.byTag("a");
    ASSERT_EQ(links.size(), 9u);
    EXPECT_EQ(links[0]->attributes.at("href"), "https://load?https://bank0.example/start");
    EXPECT_NE(links[0]->text.find("Bank 0"), std::string::npos);
    EXPECT_NE(links[0]->text.find("bank0.example"), std::string::npos);
    const auto buttons = page.byTag("button");
    ASSERT_EQ(buttons.size(), 9u);
    // The fourth button carries the id b3, so the remove buttons follow the order of the
    // favourites.
    EXPECT_NE(buttons[3]->attributes.at("onclick").find("command=REMOVE_STAR&VALUE=b3"), std::string::npos);
    // Eight or fewer: no Show All.
    tables->bookmarks.resize(8);
    EXPECT_EQ(test::PageDom(gui->screens().mainPage().htmlMainMenuBookmark()).byId("starred-all-button"), nullptr);
}

// The stored texts hold quotes and tags that would change the markup if written raw. Parsing the
// result shows whether they stayed text.
TEST_F(MainMenuTest, StoredTextsReachTheGridAsText) {
    favourite("x'><script>", "https://bank.example/", "<img src=x onerror=alert(1)>");
    service("a'b", std::string("https://app.example"), true);
    tables->services[0]->setProviderName("<b>App</b>");
    const test::PageDom favourites(gui->screens().mainPage().htmlMainMenuBookmark());
    // A raw quote in the id would end a single-quoted attribute, and the rest would then parse as
    // a script element.
    EXPECT_TRUE(favourites.byTag("script").empty());
    // A favourite without a picture shows the page mark, no empty picture.
    EXPECT_TRUE(favourites.byTag("img").empty());
    EXPECT_NE(favourites.bodyText().find("<img src=x onerror=alert(1)>"), std::string::npos);
    const test::PageDom icons(gui->screens().mainPage().htmlMainMenuIcons());
    EXPECT_TRUE(icons.byTag("b").empty());
    ASSERT_EQ(icons.byTag("a").size(), 1u);
    EXPECT_EQ(icons.byTag("a")[0]->attributes.at("data-id"), "a'b");
}

// Of five services three get a link: the invisible one and the one with an empty address are
// passed over. They must not count towards a pair either: five places would need three pairs,
// while three links need two.
TEST_F(MainMenuTest, WorkspaceAppsComeInPairsAndHiddenOnesTakeNoPlace) {
    service("one", std::string("https://one.example"), true);
    service("hidden", std::string("https://hidden.example"), false);
    service("two", std::string("http://two.example/app"), true);
    service("noaddress", std::string(""), true);
    service("three", std::string("three.example"), true);
    const std::string html = gui->screens().mainPage().htmlMainMenuIcons();
    const test::PageDom page(html);
    std::vector<std::string> ids;
    std::vector<std::string> hrefs;
    for (const auto* a : page.byTag("a")) {
        ids.push_back(a->attributes.at("data-id"));
        hrefs.push_back(a->attributes.at("href"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"one", "two", "three"}));
    // Both schemes are stripped; the link then loads over https.
    EXPECT_EQ(hrefs, (std::vector<std::string>{"https://load?https://one.example", "https://load?https://two.example/app",
                                               "https://load?https://three.example"}));
    std::size_t pairs = 0;
    for (const auto* div : page.byTag("div")) {
        pairs += div->attributes.count("class") && div->attributes.at("class") == "col-sm-6 col-md-4 col-lg-3" ? 1 : 0;
    }
    EXPECT_EQ(pairs, 2u);  // two, then one closed after the walk
    EXPECT_NE(html.find("Workspace Apps"), std::string::npos);
}

TEST_F(MainMenuTest, TheWaitingNoteOffersARefresh) {
    const test::PageDom page(gui->screens().mainPage().htmlMainMenuEmpty());
    ASSERT_EQ(page.byTag("a").size(), 1u);
    EXPECT_NE(page.byTag("a")[0]->attributes.at("onclick").find("command=BROWSER_RELOAD"), std::string::npos);
    EXPECT_NE(page.bodyText().find("Waiting for admin approval."), std::string::npos);
    // The main page shows the note without services, the grid with them.
    EXPECT_NE(gui->screens().mainPage().htmlMain().find("Waiting for admin approval."), std::string::npos);
    // An invisible service is enough to replace the note, since the choice depends on whether
    // services exist, not on whether one is shown.
    service("one", std::string("https://one.example"), false);
    EXPECT_NE(gui->screens().mainPage().htmlMain().find("Workspace Apps"), std::string::npos);
}

}  // namespace
}  // namespace vorn
