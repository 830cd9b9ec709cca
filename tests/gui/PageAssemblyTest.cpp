/*
 * Renders whole screens through TestGui and checks the page skeleton, the body chosen for each
 * screen, the script policy and the markup of links, images and buttons. Golden files hold full
 * texts, while PageDom lookups name the details that matter. Rendering is not a pure read: it can
 * change the screen type, take in server commands, move the setup step and start a load. Tests
 * therefore check the state after a render, and the table-driven ones build a new TestGui for each
 * row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Golden.h"
#include "PageDom.h"
#include "TestGui.h"
#include "foundation/text/HtmlText.h"
#include "gui/pages/HtmlButton.h"
#include "gui/pages/PageSecurityPolicy.h"

namespace vorn {
namespace {

using test::expectGolden;
using test::PageDom;
using test::TestGui;

// The policy's script sources, one by one.
std::vector<std::string> scriptSources(const PageDom& dom) {
    std::vector<std::string> sources;
    for (const auto* meta : dom.byTag("meta")) {
        const auto equiv = meta->attributes.find("http-equiv");
        if (equiv == meta->attributes.end() || equiv->second != "Content-Security-Policy") {
            continue;
        }
        const std::string policy = meta->attributes.at("content");
        const std::size_t start = policy.find("script-src ");
        // Cuts the directive out up to its semicolon. The directive's own name stays in as the
        // first piece, which does no harm because callers look for hashes. A policy without
        // script-src would make substr throw, which fails the test.
        const std::string scripts = policy.substr(start, policy.find(';', start) - start);
        std::size_t p = 0;
        while (p < scripts.size()) {
            const std::size_t blank = scripts.find(' ', p);
            sources.push_back(scripts.substr(p, blank == std::string::npos ? std::string::npos : blank - p));
            // The last piece has no blank after it, so jumping to the end closes the loop.
            p = blank == std::string::npos ? scripts.size() : blank + 1;
        }
    }
    return sources;
}

// Checks the policy in both directions: a handler in the page needs its hash in the policy, and
// the policy may not hold a hash that no handler uses. It takes the page text because a hash is
// computed from the exact text of a handler.
void expectHandlersAllowed(const std::string& page) {
    const PageDom dom(page);
    const auto sources = scriptSources(dom);
    // Leaves only this function when it fails; the calling test goes on.
    ASSERT_FALSE(sources.empty()) << "no policy";
    for (const std::string& handler : dom.handlers()) {
        const std::string hash = PageSecurityPolicy::hashSource(handler);
        EXPECT_NE(std::find(sources.begin(), sources.end(), hash), sources.end()) << "handler not allowed: " << handler;
    }
    const std::size_t hashes = std::count_if(sources.begin(), sources.end(),
                                             [](const std::string& s) { return s.rfind("'sha256-", 0) == 0; });
    std::vector<std::string> distinct = dom.handlers();
    // unique drops only neighbouring duplicates, so the list is sorted first. Handlers with the
    // same text share one hash: a page with "a();" twice and "b();" once needs two hashes, not
    // three.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(hashes, distinct.size()) << "a hash for something the page does not hold";
}

TEST(PageAssemblyTest, MainPageSkeleton) {
    TestGui gui;
    const std::string page = gui.renderScreen();
    expectGolden("page-main.html", page);
    const PageDom dom(page);
    ASSERT_NE(dom.byTag("body").front(), nullptr);
    EXPECT_EQ(dom.byTag("body").front()->attributes.at("id"), "vorn-main");
    // The policy right after the character set, before anything loads.
    const auto metas = dom.byTag("meta");
    // Guards the three indexed reads below.
    ASSERT_GE(metas.size(), 3u);
    EXPECT_EQ(metas[0]->attributes.at("charset"), "UTF-8");
    // Index 0 here and 1 for the policy mean that nothing stands between the two.
    EXPECT_EQ(metas[0]->index, 0);
    EXPECT_EQ(metas[1]->attributes.at("http-equiv"), "Content-Security-Policy");
    EXPECT_EQ(metas[1]->index, 1);
    EXPECT_EQ(metas[2]->attributes.at("name"), "viewport");
    ASSERT_NE(dom.byId("main-normal"), nullptr);
    // The search area is in the page from the start, but hidden and empty.
    EXPECT_EQ(dom.byId("main-search")->attributes.at("class"), "hidden d-flex justify-content-center");
    EXPECT_EQ(dom.byId("main-search")->text, "");
    EXPECT_NE(dom.byId("test-bookmarks"), nullptr);
    EXPECT_NE(dom.byId("test-empty"), nullptr);
    EXPECT_EQ(dom.byId("test-icons"), nullptr);
    EXPECT_EQ(dom.links(), (std::vector<std::string>{"style.css", "vorn.js"}));
    expectHandlersAllowed(page);

    // The same GUI is rendered again, so the note giving way to the icons comes from the added
    // service alone.
    gui.addService("mail");
    const PageDom withServices(gui.renderScreen());
    EXPECT_NE(withServices.byId("test-icons"), nullptr);
    EXPECT_EQ(withServices.byId("test-empty"), nullptr);
}

// The first render starts on the main screen and moves to the welcome screen on the way, so its
// body still has the main id. The next render starts from the changed screen type and gets the
// welcome id.
TEST(PageAssemblyTest, FirstRunShowsTheWelcomeBodyUnderTheMainId) {
    for (const int step : {0, 1}) {
        SCOPED_TRACE(step);
        TestGui gui;
        gui.prefs().setSetup(step);
        const std::string first = gui.renderScreen();
        if (step == 0) {
            expectGolden("page-main-first-run.html", first);
        }
        const PageDom dom(first);
        EXPECT_EQ(dom.byTag("body").front()->attributes.at("id"), "vorn-main");
        EXPECT_NE(dom.byId("test-welcome"), nullptr);
        EXPECT_EQ(dom.byId("main-normal"), nullptr);
        EXPECT_EQ(gui.context().getScreenType(), VornCommand::WELCOME);
        const PageDom second(gui.renderScreen());
        EXPECT_EQ(second.byTag("body").front()->attributes.at("id"), "vorn-welcome");
    }
    // Without a setup step set by the test, the screen stays the main one.
    TestGui done;
    done.renderScreen();
    EXPECT_EQ(done.context().getScreenType(), VornCommand::MAIN);
}

TEST(PageAssemblyTest, BodiesByScreen) {
    struct Row {
        VornCommand screen;
        const char* bodyId;
        std::optional<std::string> marker;
    };
    // The body id is "vorn-" and the screen's name in lower case. A row without a marker is a
    // screen that renders just the top bar and no section. The authentication screen shows the
    // working body here because no dialog is open.
    const std::vector<Row> rows = {
        {VornCommand::WORKSPACE, "vorn-workspace", "test-workspace"},
        {VornCommand::SETTINGS, "vorn-settings", "test-settings"},
        {VornCommand::TABS_MOBILE, "vorn-tabs_mobile", "test-tabs-mobile"},
        {VornCommand::AUTH, "vorn-auth", "test-working"},
        {VornCommand::WORKING, "vorn-working", "test-working"},
        {VornCommand::FINISH, "vorn-finish", "test-finish"},
        {VornCommand::UBC_SHOW_DIALOG, "vorn-ubc_show_dialog", "test-ubc"},
        {VornCommand::SCAN, "vorn-scan", std::nullopt},
        {VornCommand::BROWSER, "vorn-browser", std::nullopt},
        // the home page opens in the browser, so the screen is the browser
        {VornCommand::MYVORN, "vorn-browser", std::nullopt},
        {VornCommand::CF_NFC, "vorn-cf_nfc", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bodyId);
        TestGui gui;
        gui.setScreen(row.screen);
        const PageDom dom(gui.renderScreen());
        EXPECT_EQ(dom.byTag("body").front()->attributes.at("id"), row.bodyId);
        EXPECT_NE(dom.byId("test-top-bar"), nullptr);
        // Counting sections catches a second body rendered next to the expected one, which a
        // lookup by id would miss.
        std::size_t sections = dom.byTag("section").size();
        if (row.marker) {
            EXPECT_NE(dom.byId(*row.marker), nullptr);
            EXPECT_EQ(sections, 1u);
        } else {
            EXPECT_EQ(sections, 0u);
            EXPECT_EQ(dom.byId("main-normal"), nullptr);
        }
        EXPECT_EQ(dom.byTag("script").size(), 1u);
    }
}

TEST(PageAssemblyTest, ServerCommandsAreReadByTheSetupStep) {
    struct Row {
        int step;
        VornCommand screen;
        bool read;
    };
    // At step 0 only the main screen reads the commands, at step 1 both screens do, and at step 2
    // neither does.
    const std::vector<Row> rows = {
        {0, VornCommand::MAIN, true},      {0, VornCommand::SETTINGS, false}, {1, VornCommand::MAIN, true},
        {1, VornCommand::SETTINGS, true}, {2, VornCommand::MAIN, false},     {2, VornCommand::SETTINGS, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.step) + " " + row.screen.toString());
        TestGui gui;
        // A workspace command: reading it keeps the step at 1 (2 stays 2).
        auto control = std::make_shared<BrowserControlSet>();
        control->setBcValue(std::string("{type=\"WORKSPACE\",url=\"https://w.example/kelmar-join\"}"));
        // Must be queued before the render below, which is what reads it.
        gui.controls.push_back(control);
        gui.prefs().setSetup(row.step);
        gui.setScreen(row.screen);
        gui.renderScreen();
        // The workspace address is known only if the command was read, so it serves as the sign of
        // a read.
        EXPECT_EQ(gui.mainPage().getWorkspaceUrl().has_value(), row.read);
        // A read moves step 0 to 1 and leaves 1 as it is; without a read the step does not change.
        EXPECT_EQ(gui.prefs().getSetup(), row.read ? 1 : row.step);
    }
}

TEST(PageAssemblyTest, TheWelcomePageLoadsAKnownWorkspace) {
    TestGui gui;
    gui.prefs().setSetup(1);
    gui.mainPage().setWorkspaceUrl(std::string("https://w.example/kelmar-join"));
    gui.setScreen(VornCommand::WELCOME);
    gui.renderScreen();
    // Rendering itself starts the load, exactly once, and then leaves the welcome screen for the
    // browser.
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://w.example/kelmar-join"}));
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
}

TEST(PageAssemblyTest, AnOpenDialogIsTheAuthenticationBody) {
    TestGui gui;
    gui.setScreen(VornCommand::AUTH);
    // The builder captures the GUI by reference, and the ticket is what later closes this very
    // dialog.
    const auto ticket = gui.dialogs().openDialog([&gui] {
        auto ok = gui.context().addButton("OK", 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
        auto text = gui.context().addButton("Send", 1, nullptr, std::string("btn"));
        text->setType(ButtonType::TEXT);
        // The text holds quotes and a non-ASCII sign, so it is escaped before it goes between the
        // tags.
        return "<div class='modal show modal--tiny' style='display:block;'><p>" + HtmlText::escape("Pay 10 € to \"Shop\"?") +
               "</p>" + ok->html() + text->html() + "</div>";
    });
    const std::string page = gui.renderScreen();
    expectGolden("page-auth-dialog.html", page);
    const PageDom dom(page);
    EXPECT_EQ(dom.byId("test-working"), nullptr);
    // Just one handler for two buttons: OK is rendered as a link, and only the text button needs a
    // script.
    EXPECT_EQ(dom.handlers(), (std::vector<std::string>{"sendText();"}));
    expectHandlersAllowed(page);
    gui.dialogs().cancelDialog(ticket);
    // Once the dialog is cancelled, the same screen falls back to the working body.
    EXPECT_NE(PageDom(gui.renderScreen()).byId("test-working"), nullptr);
}

TEST(PageAssemblyTest, MarkupHelpers) {
    TestGui gui;
    std::string text;
    text += ScreenContext::htmlCall(VornCommand::SETTINGS) + "\n";
    text += ScreenContext::htmlCall(VornCommand::ACTIVATE_BROWSER_TAB, "3") + "\n";
    text += ScreenContext::htmlCall(VornCommand::REMOVE_STAR, "a b&c'") + "\n";
    text += ScreenContext::htmlHref("https://bank.example/login?a=1") + "\n";
    text += ScreenContext::htmlHref("bank.example/login") + "\n";
    text += ScreenContext::htmlImage(Bytes{0x89, 'P', 'N', 'G'}, "logo") + "\n";
    // Spelling out the optional's type selects the text overload; the call above passes raw bytes
    // instead.
    text += ScreenContext::htmlImage(std::optional<std::string>(), "code-item") + "\n";
    text += ScreenContext::htmlImage(std::optional<std::string>("iVBORw0KGgo="), "code-item");
    expectGolden("markup.html", text);
    EXPECT_EQ(ScreenContext::htmlCall(VornCommand::ACTIVATE_BROWSER_TAB, "3"),
              " onclick='event.stopPropagation(); callVorn(\"http://vorndirective?command=ACTIVATE_BROWSER_TAB&VALUE=3\"); "
              "return true;' ");
    EXPECT_EQ(ScreenContext::htmlHref("https://x.example/?q=1"), " href='https://load?https://x.example/?q=1' ");
    // A service's address reaches the main page without its scheme; a port must not pass for one.
    const std::pair<std::string, std::string> hosts[] = {
        {"127.0.0.1:8443/portal", "https://127.0.0.1:8443/portal"},
        {"localhost:8080", "https://localhost:8080"},
        {"portal.example:443?x=1", "https://portal.example:443?x=1"},
        {"bank.example/a:b", "https://bank.example/a:b"},
        {"javascript:alert(1)", ""},
        {"mailto:a@bank.example", ""},
        {"data:text/html,x", ""},
    };
    // A colon before a port, or one after the first slash, leaves the address a host, which gets
    // https in front. The script, mail and data addresses lose their target altogether, so the
    // link carries nothing after "load?".
    for (const auto& [address, target] : hosts) {
        EXPECT_EQ(ScreenContext::htmlHref(address), " href='https://load?" + target + "' ") << address;
    }
    // A missing picture still gives a complete img tag, with empty data.
    EXPECT_EQ(ScreenContext::htmlImage(std::optional<std::string>(), "c"), "<img class='c' src='data:image/png;base64,' />");
}

TEST(PageAssemblyTest, ButtonForms) {
    TestGui gui;
    std::vector<HtmlButton> buttons;
    // The default button is compared in full below: label OK, number 0 and the common class.
    buttons.emplace_back();  // every default
    buttons.emplace_back("TEXT", 0, ButtonType::TEXT, "CSS");
    HtmlButton workspace("Proceed", 1, ButtonType::WORKSPACE, "hidden btn btn-gradient  btn-1  me-3");
    workspace.setId(std::string("workspace-confirm"));
    buttons.push_back(workspace);
    HtmlButton command("Settings", 0, ButtonType::COMMAND, "menu");
    // The input goes into the link's query, while the label stays what the user sees.
    command.setInput("SETTINGS");
    buttons.push_back(command);
    HtmlButton selection("Headset", 2, ButtonType::SELECTION, "device");
    selection.setId(std::string("device-0"));
    buttons.push_back(selection);
    buttons.emplace_back("Minus", -1, ButtonType::NUMBER, "vorn-button");
    for (const ButtonType type : {ButtonType::KEYBOARD, ButtonType::REPLICA, ButtonType::NAVIGATION}) {
        buttons.emplace_back(type.toString(), 4, type, "vorn-button");
    }
    // An id that is set but empty is a different state from no id at all, so it gets its own line
    // in the golden text.
    HtmlButton emptyId;
    emptyId.setId(std::string());
    buttons.push_back(emptyId);
    HtmlButton bigger;
    bigger.addCss("big");
    buttons.push_back(bigger);
    std::string text;
    for (const auto& button : buttons) {
        text += button.html() + "\n";
    }
    text += gui.context().createBackButton("ignored", nullptr) + "\n";
    text += gui.context().createCancelButton("Cancel", nullptr);
    expectGolden("buttons.html", text);
    // Blanks are part of the expected text, also those left where an optional part is absent.
    EXPECT_EQ(HtmlButton().html(), "<a class=' vorn-button '  href='http://vorndirective?button=0'>OK</a>   ");
    EXPECT_EQ(HtmlButton("TEXT", 1, ButtonType::TEXT, "CSS").html(),
              "<span class='CSS '  onclick=\"sendText();\">TEXT</span>   ");
    // The vector holds copies, so the original can still be rendered here. Unlike the two forms
    // above, a command link has no trailing blanks.
    EXPECT_EQ(command.html(), "<a class='menu'  href='http://vorndirective?command=SETTINGS'>Settings</a>");
}

}  // namespace
}  // namespace vorn
