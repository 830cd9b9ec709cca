#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/text/HtmlText.h"

namespace vorn {
namespace {

struct TextRow {
    const char* name;
    std::string input;
    std::string output;
};

TEST(HtmlTextTest, EscapeTurnsTheFiveCharactersIntoReferences) {
    const std::vector<TextRow> rows = {
        {"empty", "", ""},
        {"ordinary text stays", "Favorites 2 - OK", "Favorites 2 - OK"},
        {"ampersand", "Tom & Jerry", "Tom &amp; Jerry"},
        {"tags", "<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
        {"both quotes", "\"a\" 'b'", "&quot;a&quot; &#39;b&#39;"},
        {"a reference is escaped again", "&amp;", "&amp;amp;"},
        {"attribute break-out", "' onmouseover='x", "&#39; onmouseover=&#39;x"},
        {"non-ASCII and U+2028 stay", "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\xE2\x80\xA8", "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\xE2\x80\xA8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HtmlText::escape(row.input), row.output);
    }
}

TEST(HtmlTextTest, QuotedWrapsTheEscapedValueInSingleQuotes) {
    EXPECT_EQ(HtmlText::quoted("vorn-button"), "'vorn-button'");
    EXPECT_EQ(HtmlText::quoted(""), "''");
    EXPECT_EQ(HtmlText::quoted("x'><script>"), "'x&#39;&gt;&lt;script&gt;'");
}

TEST(HtmlTextTest, ScriptStringFollowsJsonAndHidesMarkup) {
    const std::vector<TextRow> rows = {
        {"ordinary", "http://vorndirective?command=MAIN", "http://vorndirective?command=MAIN"},
        {"double quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
        {"line ends and tab", "a\nb\rc\td", "a\\nb\\rc\\td"},
        {"other control characters", std::string("a\x01" "b\x1F" "c\x7F", 6), "a\\u0001b\\u001fc\\u007f"},
        {"markup characters", "</script>&'", "\\u003c/script\\u003e\\u0026\\u0027"},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a\\u2028b\\u2029c"},
        {"other three-byte characters stay", "\xE2\x80\xA6\xE2\x82\xAC", "\xE2\x80\xA6\xE2\x82\xAC"},
        {"a cut-off sequence stays", "x\xE2\x80", "x\xE2\x80"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HtmlText::scriptString(row.input), row.output);
    }
}

TEST(HtmlTextTest, HandlerStringCannotLeaveTheStringNorTheAttribute) {
    // What an attacker would write to end the script string and the
    // attribute: no raw quote or angle bracket comes through.
    const std::string hostile = "\"); callVorn(\"http://vorndirective?button=1\"); ('><img src=x>";
    const std::string value = HtmlText::handlerString(hostile);
    EXPECT_EQ(value.find('\''), std::string::npos);
    EXPECT_EQ(value.find('<'), std::string::npos);
    EXPECT_EQ(value.find('>'), std::string::npos);
    EXPECT_EQ(value.find('"'), std::string::npos);
    EXPECT_EQ(value,
              "\\&quot;); callVorn(\\&quot;http://vorndirective?button=1\\&quot;); (\\u0027\\u003e\\u003cimg "
              "src=x\\u003e");
    EXPECT_EQ(HtmlText::handlerString("3"), "3");
}

TEST(HtmlTextTest, HttpUrlKeepsOnlyWebAddressesAndEncodesStrayBytes) {
    struct Row {
        const char* name;
        std::string input;
        std::optional<std::string> output;
    };
    const std::vector<Row> rows = {
        {"plain https", "https://bank.example/login?a=1&b=2", "https://bank.example/login?a=1&b=2"},
        {"plain http, upper-case scheme", "HTTP://x.example/", "HTTP://x.example/"},
        {"blank", "https://x.example/two words", "https://x.example/two%20words"},
        {"quotes and brackets", "https://x.example/'\"<>`", "https://x.example/%27%22%3C%3E%60"},
        {"backslash and braces", "https://x.example/\\{}|^", "https://x.example/%5C%7B%7D%7C%5E"},
        {"existing escapes stay", "https://x.example/%41%c3%a9", "https://x.example/%41%c3%a9"},
        {"a stray percent", "https://x.example/100%", "https://x.example/100%25"},
        {"a percent without hex digits", "https://x.example/%zz", "https://x.example/%25zz"},
        {"non-ASCII", "https://x.example/\xC3\xA9", "https://x.example/%C3%A9"},
        {"control bytes", std::string("https://x.example/a\x00\n", 21), "https://x.example/a%00%0A"},
        {"javascript", "javascript:alert(1)", std::nullopt},
        {"javascript in upper case", "JavaScript:alert(1)", std::nullopt},
        {"leading blank before the scheme", " https://x.example/", std::nullopt},
        {"data", "data:text/html,<b>x</b>", std::nullopt},
        {"control scheme", "vorndirective://vorndirective", std::nullopt},
        {"launch scheme", "kelmar://callback?authId=1", std::nullopt},
        {"relative", "/path?x=1", std::nullopt},
        {"empty", "", std::nullopt},
        {"scheme with a tab", "ht\ttp://x.example/", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HtmlText::httpUrl(row.input), row.output);
    }
}

TEST(HtmlTextTest, QueryValueEncodesEverythingButUnreservedCharacters) {
    EXPECT_EQ(HtmlText::queryValue("3"), "3");
    EXPECT_EQ(HtmlText::queryValue("a b&c=d'e+f%"), "a%20b%26c%3Dd%27e%2Bf%25");
    EXPECT_EQ(HtmlText::queryValue("\xC3\xA9"), "%C3%A9");
}

TEST(HtmlTextTest, Base64KeepsOnlyItsAlphabet) {
    const std::vector<TextRow> rows = {
        {"image data", "iVBORw0KGgo+/AA==", "iVBORw0KGgo+/AA=="},
        {"empty", "", ""},
        {"quote", "iVBOR'w0", ""},
        {"markup", "AAAA\"><script>", ""},
        {"line break", "AAAA\nBBBB", ""},
        {"blank", "AAAA BBBB", ""},
        {"URL-safe alphabet", "AA-_", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HtmlText::base64(row.input), row.output);
    }
}

TEST(HtmlTextTest, DialogFilterKeepsOnlyPlainFormattingTags) {
    const std::vector<TextRow> rows = {
        {"plain text", "Confirm the payment", "Confirm the payment"},
        {"kept tags", "<p><b>Pay</b> <i>100</i> <u>EUR</u>?</p>", "<p><b>Pay</b> <i>100</i> <u>EUR</u>?</p>"},
        {"upper-case tags become lower case", "<B>x</B><P>y</P>", "<b>x</b><p>y</p>"},
        {"line breaks", "a<br>b<br/>c<br />d<BR>e</br>", "a<br>b<br/>c<br />d<br>e<br>"},
        {"a kept tag with an attribute is text", "<b class='x'>y</b>", "&lt;b class=&#39;x&#39;&gt;y</b>"},
        {"a blank inside the tag", "<p >x", "&lt;p &gt;x"},
        {"a longer name", "<bdo>x</bdo>", "&lt;bdo&gt;x&lt;/bdo&gt;"},
        {"script", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"image with handler", "<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
        {"link to the control scheme", "<a href='http://vorndirective?button=1'>OK</a>",
         "&lt;a href=&#39;http://vorndirective?button=1&#39;&gt;OK&lt;/a&gt;"},
        {"comment", "<!-- x -->", "&lt;!-- x --&gt;"},
        {"references stay", "&amp; &nbsp; &#39; &#x1F600; &lt;b&gt;", "&amp; &nbsp; &#39; &#x1F600; &lt;b&gt;"},
        {"a bare ampersand", "Tom & Jerry", "Tom &amp; Jerry"},
        {"references that are not well-formed", "&#; &#x; &; &1a; &amp", "&amp;#; &amp;#x; &amp;; &amp;1a; &amp;amp"},
        {"quotes in text", "say \"yes\" 'now'", "say &quot;yes&quot; &#39;now&#39;"},
        {"doubled brackets", "<<b>>", "&lt;<b>&gt;"},
        {"cut-off tag", "x<b", "x&lt;b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HtmlText::filterDialog(row.input), row.output);
    }
}

}  // namespace
}  // namespace vorn
