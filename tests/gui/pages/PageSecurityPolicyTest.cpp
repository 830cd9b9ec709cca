/*
 * Checks how a page's inline code becomes a Content-Security-Policy text. collect() takes the
 * handlers and scripts out of the markup, hashSource() turns one of them into a hash source, and
 * policy() joins the hashes with the fixed directives and an optional origin, in the form
 * originOf() gives. The handlers collect() finds are compared with those PageDom parses from the
 * same page, so that table needs no expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "PageDom.h"
#include "foundation/text/HtmlText.h"
#include "gui/pages/PageSecurityPolicy.h"

namespace vorn {
namespace {

using test::PageDom;

TEST(PageSecurityPolicyTest, HashesAreSha256OfTheHandlerText) {
    // Digests computed outside the client (Python's hashlib).
    EXPECT_EQ(PageSecurityPolicy::hashSource("callVorn(\"http://vorndirective?command=SETTINGS\"); return true;"),
              "'sha256-zDrczkLGvae85bJN1qINAVyEKvbOEpCHKwy1/rOCGcU='");
    // The two escaped bytes are one UTF-8 character; the digest is taken over the bytes as they
    // stand.
    EXPECT_EQ(PageSecurityPolicy::hashSource("f(\"\xC3\xA9\")"), "'sha256-+EoRhghuDHxQHB4izZUtaogdk5Ui2TZfPLTs2IpVDY8='");
}

TEST(PageSecurityPolicyTest, FindsTheHandlersAnHtmlParserFinds) {
    // Each page holds something a plain text search gets wrong: character references, an unquoted
    // value, an upper-case name, a '>' inside a value, a comment, script or style text that looks
    // like a handler, a loose '<'. Two more pass their value through HtmlText first.
    const std::vector<std::string> pages = {
        "<div onclick='callVorn(\"http://vorndirective?command=X&VALUE=3\"); return true;'>x</div>",
        "<a href='#' onclick=\"f(&quot;a&amp;b&#39;&#x41;&lt;&gt;&apos;&unknown;)\">y</a>",
        "<a onclick=go()>z</a><span ONCLICK = 'up()' >w</span>",
        "<input onfocus='fixFocus(this, event);' onblur='fixBlur(event); return true;' value='a>b'>",
        "<!-- <a onclick='hidden()'> --><b onmouseover='shown()'>b</b>",
        "<script>var a = \"<div onclick='no()'>\";</script><i onclick='yes()'></i>",
        "<style>a[onclick='no()'] { color: red; }</style><u onclick='ok()'></u>",
        "<p>1 < 2 and 3 > 2</p><em onclick='after()'></em>",
        std::string("<div onclick='event.stopPropagation(); callVorn(\"http://vorndirective?command=REMOVE_STAR&VALUE=") +
            HtmlText::queryValue("a'b\"<c>") + "\"); return true;' >q</div>",
        "<span onclick=\"f(&quot;" + HtmlText::handlerString("x\"y'</script>\xE2\x80\xA8") + "&quot;)\">r</span>",
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page);
        auto found = PageSecurityPolicy::collect(page).handlers;
        auto parsed = PageDom(page).handlers();
        // Sorting takes the order out of the comparison, but a handler found twice on one side
        // only still fails.
        std::sort(found.begin(), found.end());
        std::sort(parsed.begin(), parsed.end());
        EXPECT_EQ(found, parsed);
    }
}

TEST(PageSecurityPolicyTest, InlineScriptsAreHashedScriptFilesAreNot) {
    const auto found = PageSecurityPolicy::collect(
        "<script src='vorn.js' type='text/javascript'></script><script type='text/javascript'>var x = 1 < 2;</script>"
        "<SCRIPT>y()</SCRIPT>");
    // The script with a src gives no entry, and the '<' inside the first inline script does not
    // cut its text short.
    EXPECT_EQ(found.scripts, (std::vector<std::string>{"var x = 1 < 2;", "y()"}));
    EXPECT_TRUE(found.handlers.empty());
    const std::string policy = PageSecurityPolicy::policy(found, std::nullopt);
    EXPECT_NE(policy.find(PageSecurityPolicy::hashSource("var x = 1 < 2;")), std::string::npos);
    EXPECT_EQ(policy.find("'unsafe-hashes'"), std::string::npos);  // no handler, no handler hashes
}

TEST(PageSecurityPolicyTest, PolicyText) {
    PageSecurityPolicy::Inline found;
    // "a()" stands twice, yet its hash is expected once, at the place of its first use.
    found.handlers = {"a()", "b()", "a()"};
    EXPECT_EQ(PageSecurityPolicy::policy(found, std::string("https://catalog.example")),
              "default-src 'none'; script-src vorndirective: 'unsafe-hashes' " + PageSecurityPolicy::hashSource("a()") +
                  " " + PageSecurityPolicy::hashSource("b()") +
                  "; style-src vorndirective: 'unsafe-inline'; font-src vorndirective: data:; img-src vorndirective: "
                  "data:; connect-src vorndirective: https://catalog.example; form-action 'none'; base-uri 'none'; "
                  "frame-src 'none'");
}

TEST(PageSecurityPolicyTest, OriginOfAnAddress) {
    struct Row {
        const char* url;
        std::optional<std::string> origin;
    };
    // Scheme and host come back in lower case and a port is kept. User information, a quote in the
    // host, another scheme or an empty host give no origin: text such as "'; script-src *" would
    // otherwise add a directive to the policy.
    const std::vector<Row> rows = {
        {"https://Catalog.Example/workspace/find?name=", "https://catalog.example"},
        {"http://127.0.0.1:8443/x", "http://127.0.0.1:8443"},
        {"HTTPS://a.example", "https://a.example"},
        {"https://user@a.example/", std::nullopt},
        {"https://a.example'; script-src *", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"https:///path", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(PageSecurityPolicy::originOf(row.url), row.origin);
    }
}

}  // namespace
}  // namespace vorn
