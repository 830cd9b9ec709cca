#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "Golden.h"
#include "PageDom.h"
#include "ScreenGui.h"
#include "ScreensFixture.h"
#include "ScriptedUser.h"
#include "gui/commands/ServerCommand.h"

namespace vorn {
namespace {

using test::PageDom;
using test::ScreenGui;

constexpr std::string_view kCommand = "http://vorndirective?command=";

std::string command(std::string_view name) { return std::string(kCommand) + std::string(name); }

bool hasClass(const PageDom::Element& element, std::string_view name) {
    const auto found = element.attributes.find("class");
    if (found == element.attributes.end()) {
        return false;
    }
    const std::string& classes = found->second;
    for (std::size_t at = classes.find(name); at != std::string::npos; at = classes.find(name, at + 1)) {
        const bool before = at == 0 || classes[at - 1] == ' ';
        const bool after = at + name.size() == classes.size() || classes[at + name.size()] == ' ';
        if (before && after) {
            return true;
        }
    }
    return false;
}

// Where a tap on the element goes; "" for a disabled one (or one that leads nowhere).
std::string target(const PageDom::Element& element) {
    if (element.attributes.count("disabled") || hasClass(element, "disabled")) {
        return "";
    }
    return test::ScriptedUser::linkOf(element).value_or("");
}

// The bar's five buttons in order: back, forward, reload, tabs, menu.
std::vector<const PageDom::Element*> barButtons(const PageDom& page) {
    std::vector<const PageDom::Element*> out;
    for (const auto& element : page.elements()) {
        if (hasClass(element, "app-button") && !hasClass(element, "tabsbar__tab") && out.size() < 5) {
            out.push_back(&element);
        }
    }
    return out;
}

std::vector<const PageDom::Element*> withClass(const PageDom& page, std::string_view name) {
    std::vector<const PageDom::Element*> out;
    for (const auto& element : page.elements()) {
        if (hasClass(element, name)) {
            out.push_back(&element);
        }
    }
    return out;
}

class TopBarTest : public ::testing::Test {
protected:
    // A tab that has been on `first` and went back from `second`.
    void tabWithForward(const std::string& first, const std::string& second) {
        const auto tab = gui.tabStrip().addTab();
        tab->addHistory(std::string("First"), first, true);
        tab->addHistory(std::string("Second"), second, true);
        tab->switchPreviousHistory();
    }

    ScreenGui gui;
};

TEST_F(TopBarTest, ButtonsPerScreen) {
    const std::string page = "https://bank.example/start";
    struct Row {
        const char* name;
        VornCommand screen;
        int step;
        bool withPage;
        std::string back, reload, tabs, menu;
        bool addressDisabled;
    };
    const std::string reload = command("BROWSER_RELOAD");
    const std::string load = "https://load?" + page;
    const std::vector<Row> rows = {
        {"welcome", VornCommand::WELCOME, 0, false, "", reload, command("TABS_MOBILE"), command("SETTINGS"), true},
        {"workspace goes back to the greeting", VornCommand::WORKSPACE, 1, false, command("WELCOME"), reload,
         command("TABS_MOBILE"), command("SETTINGS"), true},
        {"main", VornCommand::MAIN, 2, true, "", reload, command("TABS_MOBILE"), command("SETTINGS"), false},
        {"browser", VornCommand::BROWSER, 2, true, command("BROWSER_BACK"), reload, command("TABS_MOBILE"),
         command("SETTINGS"), false},
        {"browser before the setup is done", VornCommand::BROWSER, 1, true, command("BROWSER_BACK"), reload,
         command("TABS_MOBILE"), command("SETTINGS"), true},
        {"scan", VornCommand::SCAN, 2, false, command("STOP_SCAN"), reload, command("TABS_MOBILE"),
         command("SETTINGS"), false},
        // The settings and the tab list lead back to the current tab's page, else to the main screen.
        {"settings with a page", VornCommand::SETTINGS, 2, true, load, reload, command("TABS_MOBILE"), load, false},
        {"settings without a page", VornCommand::SETTINGS, 2, false, command("MAIN"), reload, command("TABS_MOBILE"),
         command("MAIN"), false},
        {"settings before the setup is done", VornCommand::SETTINGS, 1, false, command("MAIN"), reload,
         command("TABS_MOBILE"), command("MAIN"), true},
        {"tab list with a page", VornCommand::TABS_MOBILE, 2, true, "", reload, load, command("SETTINGS"), false},
        {"tab list without a page", VornCommand::TABS_MOBILE, 2, false, "", reload, command("MAIN"),
         command("SETTINGS"), false},
        // An authentication leaves only the forward button to its rule.
        {"authenticating", VornCommand::AUTH, 2, true, "", "", "", "", true},
        {"finishing", VornCommand::FINISH, 2, true, "", "", "", "", true},
        {"working", VornCommand::WORKING, 2, true, "", reload, command("TABS_MOBILE"), command("SETTINGS"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScreenGui fresh;
        if (row.withPage) {
            fresh.tabStrip().addTab(page);
        } else {
            fresh.tabStrip().addTab();
        }
        fresh.prefs().setSetup(row.step);
        fresh.setScreen(row.screen);
        const PageDom bar(fresh.htmlTopBar());
        const auto buttons = barButtons(bar);
        ASSERT_EQ(buttons.size(), 5u);
        EXPECT_EQ(target(*buttons[0]), row.back);
        EXPECT_EQ(target(*buttons[1]), "") << "no page to go forward to";
        EXPECT_EQ(target(*buttons[2]), row.reload);
        EXPECT_EQ(target(*buttons[3]), row.tabs);
        EXPECT_EQ(target(*buttons[4]), row.menu);
        const auto* input = bar.byId("vorn-search");
        if (row.screen == VornCommand::SCAN) {
            EXPECT_EQ(input, nullptr);
            ASSERT_EQ(bar.byTag("h5").size(), 1u);
            EXPECT_EQ(bar.byTag("h5")[0]->text, fresh.text(&VornRes::get_qr_scan));
            continue;
        }
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->attributes.count("disabled") == 1, row.addressDisabled);
        EXPECT_EQ(input->attributes.at("placeholder"), fresh.text(&VornRes::get_search));
    }
}

TEST_F(TopBarTest, ForwardFollowsTheTabOutsideTheFirstScreens) {
    tabWithForward("https://a.example/", "https://b.example/");
    ASSERT_TRUE(gui.tabStrip().canGoForward());
    for (const VornCommand screen : {VornCommand::MAIN, VornCommand::BROWSER, VornCommand::AUTH, VornCommand::FINISH,
                                     VornCommand::SETTINGS}) {
        SCOPED_TRACE(screen.toString());
        gui.setScreen(screen);
        EXPECT_EQ(target(*barButtons(PageDom(gui.htmlTopBar()))[1]), command("BROWSER_FORWARD"));
    }
    for (const VornCommand screen : {VornCommand::WELCOME, VornCommand::WORKSPACE}) {
        SCOPED_TRACE(screen.toString());
        gui.setScreen(screen);
        EXPECT_EQ(target(*barButtons(PageDom(gui.htmlTopBar()))[1]), "");
    }
}

TEST_F(TopBarTest, TheStarShowsTheBookmarkAndIsClickableOnlyAfterTheSetup) {
    const std::string page = "https://bank.example/start";
    gui.readServerCommands();  // none stored: the reading sets the step, so it is set after
    gui.tabStrip().addTab(page);
    struct Row {
        const char* name;
        int step;
        bool bookmarked;
        const char* icon;  // "" for no star
        bool clickable;
    };
    const std::vector<Row> rows = {
        {"empty star", 2, false, "sprite.svg#icon-star", true},
        {"full star", 2, true, "sprite.svg#icon-star-full", true},
        {"full star even when not clickable", 1, true, "sprite.svg#icon-star-full", false},
        {"no star", 1, false, "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gui.tables().bookmarks.clear();
        if (row.bookmarked) {
            gui.tables().bookmarks.push_back(VornBrowsingEntry{"7", page, "Bank", std::nullopt, false});
        }
        // Another address's bookmark never fills the star.
        gui.tables().bookmarks.push_back(VornBrowsingEntry{"8", page + "/other", "Other", std::nullopt, false});
        gui.prefs().setSetup(row.step);
        gui.setScreen(VornCommand::BROWSER);
        const PageDom bar(gui.htmlTopBar());
        const auto* star = bar.byId("bookmark");
        ASSERT_NE(star, nullptr);
        const std::string html = gui.htmlTopBar();
        std::vector<std::string> icons;
        for (const char* icon : {"sprite.svg#icon-star'", "sprite.svg#icon-star-full'"}) {
            if (html.find(icon) != std::string::npos) {
                icons.push_back(std::string(icon, std::strlen(icon) - 1));
            }
        }
        EXPECT_EQ(icons, std::string(row.icon).empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{row.icon});
        EXPECT_EQ(test::ScriptedUser::linkOf(*star).value_or(""), row.clickable ? command("BROWSER_BOOKMARK") : "");
        if (row.clickable) {
            EXPECT_NE(star->attributes.at("onclick").find("bookmark(); return false;"), std::string::npos);
        }
    }
}

TEST_F(TopBarTest, TheAddressBarShowsTheTypedTextTheAddressOrTheFirstTitleCommand) {
    const auto control = [](const std::string& value, const std::string& id) {
        auto set = std::make_shared<BrowserControlSet>();
        set->setBcValue(value);
        set->setBcId(id);
        return set;
    };
    gui.tabStrip().addTab(std::string("https://mail.example/inbox?x=1"));
    gui.setScreen(VornCommand::BROWSER);
    const auto value = [this] {
        const PageDom bar(gui.htmlTopBar());
        const auto* input = bar.byId("vorn-search");
        return input->attributes.at("value") + "|" + input->attributes.at("placeholder");
    };
    const std::string search = gui.text(&VornRes::get_search);
    gui.readServerCommands();
    gui.prefs().setSetup(2);
    EXPECT_EQ(value(), "https://mail.example/inbox?x=1|" + search);
    gui.setSearchText("typed <b>text</b>");
    EXPECT_EQ(value(), "typed <b>text</b>|" + search);
    gui.setSearchText("");
    struct Row {
        const char* name;
        std::vector<std::shared_ptr<BrowserControlSet>> controls;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"a matching title command names the page",
         {control("{type=\"BROWSER_TITLE\",url=\"mail.example/inbox\",displayName=\"Mail 'box'\"}", "t")},
         "|Mail 'box'"},
        {"disabled and other commands are passed over",
         {control("{type=\"REFRESH\",url=\"mail.example\",displayName=\"Refresh\"}", "r"),
          control("{type=\"BROWSER_TITLE\",url=\"mail.example\",displayName=\"Gone\",disabled=\"true\"}", "d"),
          control("{type=\"BROWSER_TITLE\",url=\"mail.example\",displayName=\"Mail\"}", "t")},
         "|Mail"},
        {"only the first enabled title command is tried",
         {control("{type=\"BROWSER_TITLE\",url=\"other.example\",displayName=\"Other\"}", "o"),
          control("{type=\"BROWSER_TITLE\",url=\"mail.example\",displayName=\"Mail\"}", "t")},
         "https://mail.example/inbox?x=1|" + search},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gui.controls = row.controls;
        gui.readServerCommands();
        gui.prefs().setSetup(2);
        EXPECT_EQ(value(), row.expected);
    }
}

TEST_F(TopBarTest, TheSearchBoxKeepsTheTypedTextAndCaret) {
    gui.tabStrip().addTab();
    gui.setScreen(VornCommand::MAIN);
    gui.setSearchText("bank' onfocus='x");
    gui.topBar().setSearchPosition(4);
    const PageDom bar(gui.htmlTopBar());
    const auto* input = bar.byId("vorn-search");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->attributes.at("data-search"), "bank' onfocus='x");
    EXPECT_EQ(input->attributes.at("value"), "bank' onfocus='x");
    EXPECT_EQ(input->attributes.at("data-search-pos"), "4");
    EXPECT_EQ(input->attributes.count("onfocus"), 0u);
    EXPECT_EQ(input->attributes.at("oninput"), "openSearch(event);");
    EXPECT_EQ(input->attributes.at("onkeyup"), "openPage(event);");
}

TEST_F(TopBarTest, TabLabels) {
    const auto titled = [this](std::optional<std::string> title) {
        const auto tab = gui.tabStrip().addTab(std::string("https://site.example/"));
        tab->addHistory(std::move(title), std::string("https://site.example/"), true);
        return tab;
    };
    titled(std::string("Bank"));
    titled(std::string("https://id.example/kelmar-onboard?step=1"));
    titled(std::string("   "));
    titled(std::nullopt);
    titled(std::string("<script>alert(1)</script>"));
    gui.tabStrip().selectTab("1");
    // A page without a title of its own is named by its address.
    const std::string untitled = "site.example/";
    const auto labels = [](const PageDom& page, std::string_view cls) {
        std::vector<std::string> out;
        for (const auto* tab : withClass(page, cls)) {
            out.push_back(tab->text);
        }
        return out;
    };
    struct Row {
        const char* name;
        VornCommand screen;
        std::string current;  // the current tab's label
        bool closable;
    };
    // The other tabs are labelled by their own pages whatever screen shows;
    // the current one by the page it shows, or by the program's screen that
    // shows in its place.
    const std::vector<Row> rows = {
        {"its page", VornCommand::BROWSER, "Bank", true},
        {"main", VornCommand::MAIN, gui.text(&VornRes::get_main_page), true},
        {"settings", VornCommand::SETTINGS, gui.text(&VornRes::get_settings), true},
        {"authenticating", VornCommand::AUTH, gui.text(&VornRes::get_working), false},
        {"the greeting", VornCommand::WELCOME, "Hello", true},
        {"the workspace question", VornCommand::WORKSPACE, gui.text(&VornRes::get_join_workspace), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gui.prefs().setSetup(2);
        gui.setScreen(row.screen);
        const PageDom bar(gui.htmlTopBar());
        EXPECT_TRUE(bar.byTag("script").empty());
        EXPECT_EQ(labels(bar, "tabsbar__tab"),
                  (std::vector<std::string>{row.current, "Authenticating ...", untitled, untitled,
                                            "<script>alert(1)</script>"}));
        const auto tabs = withClass(bar, "tabsbar__tab");
        ASSERT_EQ(tabs.size(), 5u);
        EXPECT_TRUE(hasClass(*tabs[0], "tabsbar__tab--active"));
        EXPECT_FALSE(hasClass(*tabs[1], "tabsbar__tab--active"));
        EXPECT_EQ(test::ScriptedUser::linkOf(*tabs[3]).value_or(""), command("ACTIVATE_BROWSER_TAB&VALUE=4"));
        const auto closers = withClass(bar, "tabsbar-close");
        EXPECT_EQ(closers.size(), row.closable ? 5u : 0u);
        if (row.closable) {
            EXPECT_EQ(test::ScriptedUser::linkOf(*closers[2]).value_or(""), command("CLOSE_BROWSER_TAB&VALUE=3"));
            // The close tap must not also select the tab.
            EXPECT_EQ(closers[2]->attributes.at("onclick").rfind(" event.stopPropagation();", 0), std::string::npos);
            EXPECT_NE(closers[2]->attributes.at("onclick").find("event.stopPropagation();"), std::string::npos);
        }
        const auto adds = bar.byTag("button");
        const bool add = !adds.empty() && test::ScriptedUser::linkOf(*adds.back()).value_or("") ==
                                              command("ADD_BROWSER_TAB");
        EXPECT_EQ(add, row.closable);
    }
    // The tab list keeps every title as it is, only a missing one is "New tab".
    gui.setScreen(VornCommand::TABS_MOBILE);
    const PageDom list(gui.htmlTabsMobile());
    EXPECT_TRUE(list.byTag("script").empty());
    EXPECT_EQ(labels(list, "tab-item__name"),
              (std::vector<std::string>{"Bank", "id.example/kelmar-onboard?step=1", "   ", "New tab",
                                        "<script>alert(1)</script>"}));
    const auto items = withClass(list, "tab-item");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(hasClass(*items[0], "tab-item--active"));
    EXPECT_FALSE(hasClass(*items[1], "tab-item--active"));
    const auto closers = withClass(list, "tab-item__close");
    // Each close says what it closes, as a sentence begins.
    EXPECT_EQ(closers[0]->text, "Close the current tab");
    EXPECT_EQ(closers[1]->text, "Close");
}

// A tab is named by its page's title; by its address while the page has
// none (also while it loads); "New tab" only without an address. A title the
// page takes later replaces the address.
TEST_F(TopBarTest, ATabIsNamedByItsTitleThenItsAddressThenNewTab) {
    const auto empty = gui.tabStrip().addTab();
    const auto loading = gui.tabStrip().addTab(std::string("https://bank.example/login"));
    loading->addHistory(std::string("https://bank.example/login"), std::string("https://bank.example/login"), false);
    const auto loaded = gui.tabStrip().addTab(std::string("http://shop.example/"));
    loaded->addHistory(std::string(""), std::string("http://shop.example/"), true);
    gui.setScreen(VornCommand::BROWSER);
    const auto strip = [this] {
        std::vector<std::string> out;
        const PageDom bar(gui.htmlTopBar());
        for (const auto* tab : withClass(bar, "tabsbar__tab")) {
            out.push_back(tab->text);
        }
        return out;
    };
    const std::string newTab = gui.text(&VornRes::get_new_tab);
    EXPECT_EQ(strip(), (std::vector<std::string>{newTab, "bank.example/login", "shop.example/"}));
    loaded->setTitle(std::string("Shop"));
    loading->setTitle(std::string("   "));
    EXPECT_EQ(strip(), (std::vector<std::string>{newTab, "bank.example/login", "Shop"}));
    EXPECT_EQ(empty->getUrl(), std::nullopt);
}

TEST_F(TopBarTest, NoTabsNoStripButTheListStillOffersAdd) {
    gui.setScreen(VornCommand::MAIN);
    EXPECT_EQ(gui.tabStrip().htmlTabs(std::nullopt, true), "");
    EXPECT_TRUE(withClass(PageDom(gui.htmlTopBar()), "tabsbar").empty());
    const PageDom list(gui.htmlTabsMobile());
    EXPECT_TRUE(withClass(list, "tab-item").empty());
    const auto buttons = list.byTag("button");
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(test::ScriptedUser::linkOf(*buttons[0]).value_or(""), command("ADD_BROWSER_TAB"));
    EXPECT_NE(buttons[0]->text.find("Add tab"), std::string::npos);
}

TEST_F(TopBarTest, InAPhoneLayoutTheBarHidesItsNavigationAndHasNoStrip) {
    gui.tabStrip().addTab(std::string("https://a.example/"));
    gui.phone = true;
    gui.setScreen(VornCommand::BROWSER);
    const PageDom bar(gui.htmlTopBar());
    EXPECT_TRUE(withClass(bar, "tabsbar").empty());
    const auto buttons = barButtons(bar);
    ASSERT_EQ(buttons.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(hasClass(*buttons[i], "app-button-hide")) << i;
    }
    EXPECT_FALSE(hasClass(*buttons[3], "app-button-hide"));
    EXPECT_FALSE(hasClass(*buttons[4], "app-button-hide"));
}

// A desktop scans pictures but keeps the desktop's bar: its strip and its navigation.
TEST_F(TopBarTest, AScannerAloneKeepsTheStripAndTheNavigation) {
    gui.tabStrip().addTab(std::string("https://a.example/"));
    gui.camera = true;
    gui.setScreen(VornCommand::BROWSER);
    const PageDom bar(gui.htmlTopBar());
    EXPECT_FALSE(withClass(bar, "tabsbar").empty());
    const auto buttons = barButtons(bar);
    ASSERT_EQ(buttons.size(), 5u);
    for (const auto* button : buttons) {
        EXPECT_FALSE(hasClass(*button, "app-button-hide"));
    }
}

TEST_F(TopBarTest, TabImagesAreTheTabsIconsAndNothingElse) {
    const auto tab = gui.tabStrip().addTab(std::string("https://a.example/"));
    gui.tabStrip().addTab(std::string("https://b.example/"));
    tab->addHistory(std::string("A"), std::string("https://a.example/"), std::string("iVBORw0KGgo="), true);
    gui.setScreen(VornCommand::MAIN);
    const PageDom bar(gui.htmlTopBar());
    const auto images = bar.byTag("img");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->attributes.at("src"), "data:image/png;base64,iVBORw0KGgo=");
}

// The store is read with the GUI lock free: a run holding the store's lock
// may be waiting for that lock.
class LockCheckingGui : public ScreenGui {
public:
    ~LockCheckingGui() override { close(); }
    bool lockFree = false;
    int reads = 0;

protected:
    std::vector<std::shared_ptr<BrowserControlSet>> storedBrowserControls() override {
        ++reads;
        lockFree = std::async(std::launch::async, [this] {
                       const bool got = context().guiMutex().try_lock();
                       if (got) {
                           context().guiMutex().unlock();
                       }
                       return got;
                   }).get();
        return {};
    }
};

TEST(TopBarStoreTest, TheBrowserBarReadsTheCommandsBeforeTakingTheGuiLock) {
    LockCheckingGui gui;
    gui.tabStrip().addTab();  // no page yet: nothing has read the commands
    gui.setScreen(VornCommand::BROWSER);
    ASSERT_EQ(gui.reads, 0);
    (void)gui.renderScreen();
    EXPECT_EQ(gui.reads, 1);
    EXPECT_TRUE(gui.lockFree);
}

TEST_F(TopBarTest, Golden) {
    const auto tab = gui.tabStrip().addTab(std::string("https://bank.example/start"));
    tab->addHistory(std::string("Bank"), std::string("https://bank.example/start"), true);
    gui.tabStrip().addTab();
    gui.tabStrip().selectTab("1");
    gui.tables().bookmarks.push_back(VornBrowsingEntry{"1", "https://bank.example/start", "Bank", std::nullopt, false});
    gui.readServerCommands();  // none stored: the reading sets the step, so it is set after
    gui.prefs().setSetup(2);
    gui.setScreen(VornCommand::MAIN);
    gui.setSearchText("ban");
    gui.topBar().setSearchPosition(3);
    std::string text = gui.htmlTopBar() + "\n";
    gui.setScreen(VornCommand::BROWSER);
    text += gui.htmlTopBar() + "\n";
    gui.setScreen(VornCommand::SCAN);
    text += gui.htmlTopBar() + "\n";
    gui.setScreen(VornCommand::TABS_MOBILE);
    text += gui.htmlTabsMobile();
    test::expectGolden("top-bar.html", text);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The strip over the headless host: taps on a tab's label and its close
// cross reach the dispatcher and change the tab set.
class TabStripFlowTest : public test::ScreensFixture {
protected:
    static std::vector<std::string> strip(const PageDom& page) {
        std::vector<std::string> out;
        for (const auto* tab : withClass(page, "tabsbar__tab")) {
            out.push_back((hasClass(*tab, "tabsbar__tab--active") ? "*" : "") + tab->text);
        }
        return out;
    }
};

TEST_F(TabStripFlowTest, TappingALabelSelectsItsTabAndTheCrossClosesIt) {
    gui->useTabViews();
    gui->screens().readServerCommands();  // none stored: the reading sets the step, so it is set after
    gui->getPrefsRecord()->setSetup(2);
    gui->screens().tabStrip().addTab()->addHistory(std::string("Alpha"), std::string("https://a.example/"), true);
    gui->screens().tabStrip().addTab()->addHistory(std::string("Beta"), std::string("https://b.example/"), true);
    gui->screens().tabStrip().selectTab("1");
    user.mark();
    gui->screens().setScreen(VornCommand::SETTINGS);
    gui->refreshResources();
    ASSERT_TRUE(user.waitFor([](const PageDom& page) { return strip(page).size() == 2; }));
    // The current tab is named by the screen shown in place of its page.
    EXPECT_EQ(strip(user.dom()), (std::vector<std::string>{"*" + res(&VornRes::get_settings), "Beta"}));
    user.mark();
    ASSERT_TRUE(user.tapText("Beta"));
    ASSERT_TRUE(user.waitFor([](const PageDom& page) {
        const auto tabs = strip(page);
        return tabs.size() == 2 && tabs[1].rfind("*", 0) == 0;
    }));
    EXPECT_EQ(gui->screens().tabStrip().getTabControl()->getCurrentTab(), "2");
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::BROWSER);
    // The first tab's cross: the tab goes, the second stays current.
    const PageDom shown = user.dom();
    const auto closers = withClass(shown, "tabsbar-close");
    ASSERT_EQ(closers.size(), 2u);
    user.mark();
    user.tapUrl(test::ScriptedUser::linkOf(*closers[0]).value());
    ASSERT_TRUE(user.waitFor([](const PageDom& page) { return strip(page).size() == 1; }));
    EXPECT_EQ(gui->screens().tabStrip().getTabControl()->count(), 1);
    EXPECT_EQ(gui->screens().tabStrip().getTabControl()->getCurrentTab(), "2");
}

}  // namespace
}  // namespace vorn
