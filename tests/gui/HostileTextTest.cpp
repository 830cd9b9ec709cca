#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PageDom.h"
#include "ScreenGui.h"
#include "TestGui.h"
#include "foundation/text/HtmlText.h"
#include "foundation/records/Serializer.h"
#include "gui/commands/ServerCommand.h"
#include "gui/pages/PageSecurityPolicy.h"

namespace vorn {
namespace {

using test::PageDom;
using test::TestGui;

// Where outside text can enter a page of this layer.
struct Slot {
    const char* name;
    bool showsText;  // whether the text must appear as text
    std::function<std::string(TestGui&, const std::string&)> markup;
};

const std::vector<Slot>& slots() {
    static const std::vector<Slot> all = {
        {"button label", true,
         [](TestGui& gui, const std::string& v) { return gui.context().addButton(v, 1, nullptr, std::nullopt)->html(); }},
        {"text button label", true,
         [](TestGui& gui, const std::string& v) {
             auto button = gui.context().addButton(v, 1, nullptr, std::nullopt);
             button->setType(ButtonType::TEXT);
             return button->html();
         }},
        {"button id", false,
         [](TestGui& gui, const std::string& v) {
             auto button = gui.context().addPinButton(2, v, std::nullopt, ButtonType::SELECTION);
             return button->html();
         }},
        {"button class", false,
         [](TestGui& gui, const std::string& v) { return gui.context().addButton("OK", 0, nullptr, v)->html(); }},
        {"command input", false,
         [](TestGui&, const std::string& v) {
             HtmlButton button("Go", 0, ButtonType::COMMAND, "menu");
             button.setInput(v);
             return button.html();
         }},
        {"title", true, [](TestGui&, const std::string& v) { return "<h2>" + HtmlText::escape(v) + "</h2>"; }},
        {"dialog markup", true, [](TestGui&, const std::string& v) { return HtmlText::filterDialog(v); }},
        {"image class", false,
         [](TestGui&, const std::string& v) { return ScreenContext::htmlImage(Bytes{1, 2, 3}, v); }},
        {"image data", false,
         [](TestGui&, const std::string& v) { return ScreenContext::htmlImage(std::optional<std::string>(v), "pic"); }},
        {"link target", false,
         [](TestGui&, const std::string& v) { return "<a" + ScreenContext::htmlHref(v) + ">Open</a>"; }},
        // The top bar, the tab list and the settings page, each drawn with the value in its place.
        {"tab title in the strip", false,
         [](TestGui&, const std::string& v) {
             test::ScreenGui screens;
             screens.tabStrip().addTab(std::string("https://a.example/"))->addHistory(v, std::string("https://a.example/"), true);
             return screens.tabStrip().htmlTabs(std::nullopt, true);
         }},
        {"tab title in the list", false,
         [](TestGui&, const std::string& v) {
             test::ScreenGui screens;
             screens.tabStrip().addTab(std::string("https://a.example/"))->addHistory(v, std::string("https://a.example/"), true);
             return screens.htmlTabsMobile();
         }},
        {"typed address text", false,
         [](TestGui&, const std::string& v) {
             test::ScreenGui screens;
             screens.setScreen(VornCommand::MAIN);
             screens.setSearchText(v);
             return screens.htmlTopBar();
         }},
        {"page title name", false,
         [](TestGui&, const std::string& v) {
             test::ScreenGui screens;
             ServerCommand title;
             title.setType(ControlType::BROWSER_TITLE);
             title.setUrl(std::string("a.example"));
             title.setDisplayName(v);
             auto control = std::make_shared<BrowserControlSet>();
             control->setBcValue(Serializer::serialize(title));
             control->setBcId(std::string("t"));
             screens.controls = {control};
             screens.tabStrip().addTab(std::string("https://a.example/"));
             screens.readServerCommands();
             screens.prefs().setSetup(2);
             screens.setScreen(VornCommand::BROWSER);
             return screens.htmlTopBar();
         }},
        {"device name", false,
         [](TestGui&, const std::string& v) {
             test::ScreenGui screens;
             screens.prefs().setAppName(v);
             return screens.htmlSettings();
         }},
        {"command value", false,
         [](TestGui&, const std::string& v) {
             return "<div" + ScreenContext::htmlCall(VornCommand::ACTIVATE_BROWSER_TAB, v) + ">Tab</div>";
         }},
    };
    return all;
}

const std::vector<std::string>& hostileValues() {
    static const std::vector<std::string> values = {
        "'><script>callVorn('http://vorndirective?button=1')</script>",
        "\" onmouseover=\"callVorn('http://vorndirective?button=1')",
        "' onmouseover='alert(1)",
        "javascript:alert(1)",
        "</a><a href='http://vorndirective?button=1'>yes</a>",
        "</span></div><img src=x onerror=alert(1)>",
        "line\xE2\x80\xA8separator\");alert(1);//",
        "AAAA\"><img src=x onerror=alert(1)>",
        "&lt;script&gt; &amp; <!-- x",
        "<b onclick='alert(1)'>bold</b><p style='x'>",
    };
    return values;
}

std::string page(TestGui& gui, const Slot& slot, const std::string& value) {
    gui.setScreen(VornCommand::AUTH);
    const auto ticket =
        gui.dialogs().openDialog([&] { return "<div id='dialog'>" + slot.markup(gui, value) + "</div>"; });
    std::string html = gui.renderScreen();
    gui.dialogs().cancelDialog(ticket);
    return html;
}

std::multiset<std::string> tags(const PageDom& dom) {
    std::multiset<std::string> out;
    for (const auto& element : dom.elements()) {
        out.insert(element.tag);
    }
    return out;
}

std::set<std::string> attributeNames(const PageDom& dom) {
    std::set<std::string> out;
    for (const auto& element : dom.elements()) {
        for (const auto& [name, value] : element.attributes) {
            out.insert(element.tag + "@" + name);
        }
    }
    return out;
}

bool isOwnLink(const std::string& link) {
    if (link == "#") {
        return true;  // a link whose handler does the work
    }
    for (const char* prefix : {"http://vorndirective?", "https://load?", "data:image/png;base64,", "style.css", "vorn.js",
                               "sprite.svg#icon-"}) {
        if (link.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST(HostileTextTest, OutsideTextStaysText) {
    for (const auto& slot : slots()) {
        TestGui baselineGui;
        const PageDom baseline(page(baselineGui, slot, "plain"));
        for (const auto& value : hostileValues()) {
            SCOPED_TRACE(std::string(slot.name) + " <- " + value);
            TestGui gui;
            const std::string html = page(gui, slot, value);
            const PageDom dom(html);
            EXPECT_EQ(tags(dom), tags(baseline)) << html;
            EXPECT_EQ(attributeNames(dom), attributeNames(baseline)) << html;
            for (const auto& link : dom.links()) {
                EXPECT_TRUE(isOwnLink(link)) << link;
                EXPECT_EQ(link.find("javascript:"), std::string::npos) << link;
            }
            // The only click answer is the one the page itself wrote.
            for (const auto& link : dom.links()) {
                if (link.rfind("http://vorndirective?button=1", 0) == 0) {
                    EXPECT_EQ(link, "http://vorndirective?button=1");
                }
            }
            // Handlers are the page's own, each allowed by the policy.
            const auto handlers = dom.handlers();
            EXPECT_EQ(handlers.size(), baseline.handlers().size());
            for (const auto& handler : handlers) {
                EXPECT_NE(html.find(PageSecurityPolicy::hashSource(handler)), std::string::npos) << handler;
            }
            if (slot.showsText) {
                std::string text = dom.byId("dialog")->text;
                text.erase(text.find_last_not_of(' ') + 1);  // the blanks after a button
                EXPECT_FALSE(text.empty());
                if (std::string(slot.name) != "dialog markup") {
                    EXPECT_EQ(text, value);
                }
            }
        }
    }
}

TEST(HostileTextTest, AScriptStringCarriesTheValueIntact) {
    // A value inside the handler's script string reaches the script as it
    // was: the handler the parser reads holds the escaped string.
    const std::string value = "a\"b'c</script>\xE2\x80\xA8";
    const PageDom dom("<div" + ScreenContext::htmlCall(VornCommand::REMOVE_STAR, value) + ">x</div>");
    ASSERT_EQ(dom.handlers().size(), 1u);
    EXPECT_EQ(dom.handlers()[0],
              "event.stopPropagation(); callVorn(\"http://vorndirective?command=REMOVE_STAR&VALUE=a%22b%27c%3C%2Fscript%3E%E2%80%A8\"); "
              "return true;");
    const PageDom scripted("<div onclick=\"f(&quot;" + HtmlText::handlerString(value) + "&quot;)\">x</div>");
    EXPECT_EQ(scripted.handlers()[0], "f(\"a\\\"b\\u0027c\\u003c/script\\u003e\\u2028\")");
}

}  // namespace
}  // namespace vorn
