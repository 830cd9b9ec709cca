/*
 * Fills in-memory tables with favourites, history and services, asks the main page's
 * htmlMainSearch() for the panel at a "vorn-search" address, and reads the returned HTML back
 * through PageDom. The fixture hands the same tables object to the screens' context, so a test can
 * change the lists between two requests and see the change in the next panel. Checks on rows go by
 * section number and by the order of elements in the page, so they depend on the panel's markup.
 * One test goes through the directive scheme instead, and one compares the whole HTML with a
 * stored golden page.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeTables.h"
#include "Golden.h"
#include "PageDom.h"
#include "gui/screens/VornDirectiveScheme.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/WebGuiViews.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {
namespace {

using test::PageDom;

// The panel the page script fetches while the user types in the top bar.
class SearchPanelTest : public ::testing::Test {
protected:
    // The web assets come from a loader with nothing put into it, while the texts are read from
    // the source tree, because headings and the nothing-found message are compared word for word.
    SearchPanelTest() : gui(std::make_shared<WebGuiViews>(MemoryResourceLoader())) {
        gui->screens().context().setPersistence(tables);
        gui->screens().context().setVornRes(
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
    }

    // A count of 1 leaves the shown name as the title alone; a higher one is added in brackets, so
    // "News" with count 3 reads "News (3)".
    static VornBrowsingEntry entry(std::optional<std::string> url, std::optional<std::string> title,
                                   std::int32_t count = 1) {
        VornBrowsingEntry e;
        e.url = std::move(url);
        e.description = std::move(title);
        e.count = count;
        return e;
    }
    // The record is already in the tables when it is returned, and both sides share it, so a test
    // may still set a description or picture on it before asking for the panel.
    std::shared_ptr<VornServiceRecord> service(const std::string& providerName, std::optional<std::string> url,
                                               bool visible = true) {
        auto s = std::make_shared<VornServiceRecord>();
        s->setName("sp-" + providerName);
        s->setProviderName(providerName);
        s->setProviderUrl(std::move(url));
        s->setVisibility(visible ? 1 : 0);
        tables->services.push_back(s);
        return s;
    }

    // The rows of one section: the links inside its row container (0
    // favourites, 1 history, 2 workspace applications).
    static std::vector<const PageDom::Element*> rows(const PageDom& page, std::size_t section) {
        std::vector<const PageDom::Element*> out;
        // Titles and row blocks share the class prefix and alternate, so the rows of a section are
        // container 2 * section + 1, counted from 0: favourites 1, history 3, applications 5.
        std::size_t containers = 0;  // title, rows, title, rows, title, rows
        bool inSection = false;
        for (const auto& element : page.elements()) {
            // The class is looked up only after count() has found it, since at() throws on a
            // missing key. rfind() with position 0 is a prefix test, so further classes after the
            // name do not matter.
            if (element.tag == "div" && element.attributes.count("class") &&
                element.attributes.at("class").rfind("app-sb__container", 0) == 0) {
                // Set anew at each container, so the title that follows a section's rows also ends
                // the collecting.
                inSection = containers == 2 * section + 1;
                ++containers;
            } else if (inSection && element.tag == "a") {
                // Points into the page's own elements, so the page must outlive the returned list.
                out.push_back(&element);
            }
        }
        return out;
    }
    static std::vector<std::string> names(const std::vector<const PageDom::Element*>& links) {
        std::vector<std::string> out;
        for (const auto* a : links) {
            out.push_back(a->text);
        }
        return out;
    }
    // Reads a row's name from its own element, because the link's text runs name and host
    // together, as in "Plainplain.example". It finds the section as rows() does.
    static std::string name(const PageDom& page, std::size_t section, std::size_t row) {
        std::size_t seen = 0;
        std::size_t containers = 0;
        bool inSection = false;
        for (const auto& element : page.elements()) {
            if (element.tag == "div" && element.attributes.count("class")) {
                const std::string& css = element.attributes.at("class");
                if (css.rfind("app-sb__container", 0) == 0) {
                    inSection = containers == 2 * section + 1;
                    // The class must match exactly here. The counter moves only on a name inside
                    // the wanted section, because && stops before seen++ otherwise.
                    ++containers;
                } else if (inSection && css == "app-sb__name" && seen++ == row) {
                    return element.text;
                }
            }
        }
        // A row that is not there gives a text no entry uses, so the comparison fails readably
        // instead of the lookup crashing.
        return "<no row>";
    }
    // Builds a new panel on each call, counts the section's links with rows() and reads one name
    // per link. This relies on every link holding exactly one name element.
    std::vector<std::string> rowNames(const std::string& url, std::size_t section) {
        const PageDom page(gui->screens().mainPage().htmlMainSearch(url));
        std::vector<std::string> out;
        for (std::size_t i = 0; i < rows(page, section).size(); ++i) {
            out.push_back(name(page, section, i));
        }
        return out;
    }

    // Shared with the screens' context, which is why pushing to or resizing these lists needs no
    // further call.
    std::shared_ptr<test::FakeTables> tables = std::make_shared<test::FakeTables>();
    std::shared_ptr<WebGuiViews> gui;
};

TEST_F(SearchPanelTest, WithoutATextEachListShowsItsFirstSix) {
    // Eight entries per list are two more than the panel shows. Services with an odd number are
    // hidden, yet App 1, App 3 and App 5 are expected among the six.
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        tables->bookmarks.push_back(entry("https://fav" + n + ".example/", "Fav " + n));
        tables->history.push_back(entry("https://seen" + n + ".example/", "Seen " + n));
        service("App " + n, "https://app" + n + ".example", i % 2 == 0);  // hidden ones count too
    }
    // No query, a query without q and an empty q all count as no typed text.
    for (const std::string url : {"vorn-search", "vorn-search?other=1", "vorn-search?q="}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(rowNames(url, 0), (std::vector<std::string>{"Fav 0", "Fav 1", "Fav 2", "Fav 3", "Fav 4", "Fav 5"}));
        EXPECT_EQ(rowNames(url, 1),
                  (std::vector<std::string>{"Seen 0", "Seen 1", "Seen 2", "Seen 3", "Seen 4", "Seen 5"}));
        EXPECT_EQ(rowNames(url, 2), (std::vector<std::string>{"App 0", "App 1", "App 2", "App 3", "App 4", "App 5"}));
    }
    // Five stay five.
    tables->bookmarks.resize(5);
    EXPECT_EQ(rowNames("vorn-search", 0).size(), 5u);
}

TEST_F(SearchPanelTest, ATypedTextMatchesTitlesAndAddressesInAnyCase) {
    tables->bookmarks = {
        entry("https://one.example/", "Other"),              // no match: skipped, not counted
        entry("https://a.example/", "My BANK"),              // title
        entry("https://BANK.example/login", "Mail"),         // address, when the title does not hold it
        entry("https://bank2.example/", std::nullopt),       // no title: the address decides
        entry(std::nullopt, "Bank without address"),         // no row without an address
        entry("https://c.example/", "bank c"),
        entry("https://d.example/", "bank d"),
        entry("https://e.example/", "bank e"),
        entry("https://f.example/", "bank f"),               // the seventh match: past the six
    };
    // The third name is empty because that entry has no title and matched by address alone. The
    // entry without an address matches by title but takes none of the six places, so "bank e"
    // still fits and "bank f" does not.
    EXPECT_EQ(rowNames("vorn-search?q=BaNk", 0),
              (std::vector<std::string>{"My BANK", "Mail", "", "bank c", "bank d", "bank e"}));

    tables->history = {entry("https://x.example/", "Nothing"), entry("https://news.example/bank", "News", 3)};
    // The title "News" does not hold the text; the address does.
    EXPECT_EQ(rowNames("vorn-search?q=bank", 1), (std::vector<std::string>{"News (3)"}));

    service("Tax Office", "https://tax.example");
    service("Shop", "https://bank-shop.example");                       // by address
    service("Clinic", "https://clinic.example")->setDescription("Your BANK's clinic");  // by description
    service("Plain", std::nullopt);                                     // nothing to match
    // Matches keep the order in which the services were added, whichever field matched.
    EXPECT_EQ(rowNames("vorn-search?q=bank", 2), (std::vector<std::string>{"Shop", "Clinic"}));
    EXPECT_EQ(rowNames("vorn-search?q=TAX", 2), (std::vector<std::string>{"Tax Office"}));
}

TEST_F(SearchPanelTest, TheTypedTextArrivesAsTyped) {
    // The page script encodes the field's text; blanks and pluses stay what
    // they were.
    tables->bookmarks = {entry("https://a.example/", "My Bank"), entry("https://b.example/", "C++ Guide"),
                         entry("https://c.example/", "My+Bank")};
    // "%20" and "+" both stand for a blank, so neither finds "My+Bank".
    EXPECT_EQ(rowNames("vorn-search?q=my%20bank", 0), (std::vector<std::string>{"My Bank"}));
    EXPECT_EQ(rowNames("vorn-search?q=my+bank", 0), (std::vector<std::string>{"My Bank"}));
    EXPECT_EQ(rowNames("vorn-search?q=c%2B%2B", 0), (std::vector<std::string>{"C++ Guide"}));
    // Decoding must happen once: a second pass would turn the decoded plus into a blank and find
    // "My Bank" instead.
    EXPECT_EQ(rowNames("vorn-search?q=my%2Bbank", 0), (std::vector<std::string>{"My+Bank"}));
    // "zz" is no hexadecimal number; the test asks only that such a query does not throw.
    EXPECT_NO_THROW(gui->screens().mainPage().htmlMainSearch("vorn-search?q=%zz"));
}

TEST_F(SearchPanelTest, ARowLinksItsPageAndNamesItsHost) {
    tables->bookmarks = {entry("http://plain.example/path?x=1", "Plain", 1),
                         entry("https://secure.example/a/b", "Secure", 2)};
    auto withImage = entry("https://pic.example/", "Pic");
    // The picture is kept as Base64 text and appears unchanged after the data prefix in the
    // image's source.
    withImage.image = "iVBORw0KGgo=";
    tables->bookmarks.push_back(withImage);
    service("App", "http://app.example/start")->setImage(std::string("iVBORw0KGgo="));
    service("NoIcon", "https://noicon.example");
    const PageDom page(gui->screens().mainPage().htmlMainSearch("vorn-search"));
    const auto favourites = rows(page, 0);
    // Stops the test here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(favourites.size(), 3u);
    // "http://" goes; the link then loads over https. "https://" stays.
    EXPECT_EQ(favourites[0]->attributes.at("href"), "https://load?https://plain.example/path?x=1");
    EXPECT_EQ(favourites[1]->attributes.at("href"), "https://load?https://secure.example/a/b");
    // Compared as a whole string, so the two trailing blanks are part of the expected markup.
    EXPECT_EQ(favourites[0]->attributes.at("class"), "app-sb__item  ");
    EXPECT_EQ(name(page, 0, 0), "Plain");
    EXPECT_EQ(name(page, 0, 1), "Secure (2)");
    EXPECT_EQ(favourites[0]->text, "Plainplain.example");
    EXPECT_EQ(favourites[1]->text, "Secure (2)secure.example");
    const auto apps = rows(page, 2);
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0]->attributes.at("href"), "https://load?https://app.example/start");
    EXPECT_EQ(apps[0]->text, "Appapp.example");
    // Pictures: a favourite's only when it has one, an application's always.
    std::vector<std::string> sources;
    // Images come in page order: the one favourite with a picture, then both applications. The
    // last source ends after the prefix because that service has no picture.
    for (const auto* img : page.byTag("img")) {
        sources.push_back(img->attributes.at("src"));
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"data:image/png;base64,iVBORw0KGgo=", "data:image/png;base64,iVBORw0KGgo=",
                                                 "data:image/png;base64,"}));
}

TEST_F(SearchPanelTest, TheSchemeServesThePanelToTheControlView) {
    tables->bookmarks = {entry("https://a.example/", "Alpha"), entry("https://b.example/", "Beta")};
    // The answer depends on the asking view, so the control view's name is passed along with the
    // full address, query included.
    const auto answer = VornDirectiveScheme::answer(gui->screens(), std::string(WebHost::CONTROL_VIEW),
                                                    "vorndirective://vorndirective/vorn-search?q=alp");
    // The body comes as bytes and is turned into a string for searching.
    const std::string body(answer.body.begin(), answer.body.end());
    EXPECT_EQ(answer.mimeType, std::optional<std::string>("text/html"));
    EXPECT_TRUE(answer.noStore);
    EXPECT_NE(body.find("Alpha"), std::string::npos);
    EXPECT_EQ(body.find("Beta"), std::string::npos);
}

TEST_F(SearchPanelTest, GoldenPanel) {
    // The letter "a" matches an entry in each list, history by its address only, so the golden
    // page holds one row per section, along with a count above 1 and an application picture.
    tables->bookmarks = {entry("https://bank.example/login", "Bank", 1)};
    tables->history = {entry("http://news.example/today", "News", 4)};
    service("Tax", "https://tax.example/")->setImage(std::string("iVBORw0KGgo="));
    test::expectGolden("search-panel.html", gui->screens().mainPage().htmlMainSearch("vorn-search?q=a"));
}

TEST_F(SearchPanelTest, WithoutTablesThePanelIsEmpty) {
    // With no tables and no typed text the headings stay and only the rows are gone; a typed text
    // would bring the nothing-found message instead.
    gui->screens().context().setPersistence(nullptr);
    const PageDom page(gui->screens().mainPage().htmlMainSearch("vorn-search"));
    EXPECT_TRUE(page.byTag("a").empty());
    EXPECT_NE(page.bodyText().find("History"), std::string::npos);
}

// A text that matches nothing in any list says so, in the screens' language,
// instead of three empty headings; one that matches anything shows the lists.
TEST_F(SearchPanelTest, ATextThatFindsNothingSaysSo) {
    tables->bookmarks = {entry("https://bank.example/", "Bank")};
    // The array's name hides the fixture's rows() inside this test; rowNames() still reaches the
    // fixture's own.
    struct Row {
        const char* lang;
        const char* said;
    } rows[] = {{"en", "Nothing found"}, {"cz", "Nic nenalezeno"}, {"sk", "Nič sa nenašlo"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        // Switches the language on the texts object the context already holds, so the next panel
        // uses it without new wiring.
        gui->screens().context().getVornRes()->setLang(row.lang);
        const PageDom none(gui->screens().mainPage().htmlMainSearch("vorn-search?q=zebra"));
        // Must be an ASSERT, since the next line dereferences the element.
        ASSERT_NE(none.byId("search-nothing"), nullptr);
        EXPECT_EQ(none.byId("search-nothing")->text, row.said);
        EXPECT_EQ(none.bodyText().find("History"), std::string::npos);
        const PageDom found(gui->screens().mainPage().htmlMainSearch("vorn-search?q=bank"));
        EXPECT_EQ(found.byId("search-nothing"), nullptr);
        EXPECT_EQ(rowNames("vorn-search?q=bank", 0), (std::vector<std::string>{"Bank"}));
    }
    gui->screens().context().setPersistence(nullptr);
    // Without tables nothing can match, so a typed text gets the message here too.
    EXPECT_NE(gui->screens().mainPage().htmlMainSearch("vorn-search?q=x").find("search-nothing"), std::string::npos);
}

}  // namespace
}  // namespace vorn
