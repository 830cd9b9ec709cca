#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestGui.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/screens/VornDirectiveScheme.h"
#include "gui/views/WebLayout.h"
#include "platform/display/HeadlessDisplay.h"

namespace vorn {
namespace {

using Page = HeadlessWebHost::Page;
const WebHost::ViewId kControl(WebHost::CONTROL_VIEW);

TEST(WebLayoutTest, EachDisplayModeSharesTheFormAsItShould) {
    struct Row {
        DisplayMode mode;
        std::int32_t control;
        bool scrolls;
        std::int32_t shownContent;
    };
    // A form 1000 high, coming from the browser layout each time.
    const std::vector<Row> rows = {
        {DisplayMode::DEFAULT, 1000, true, 0},
        {DisplayMode::AUTH, 1000, true, 0},
        {DisplayMode::BROWSER, 300, false, 700},
        {DisplayMode::MYVORN, 420, false, 580},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode.name());
        WebLayout layout(1000);
        layout.apply(DisplayMode::BROWSER);
        layout.apply(row.mode);
        EXPECT_EQ(layout.controlHeight(), row.control);
        EXPECT_TRUE(layout.controlVisible());
        EXPECT_EQ(layout.controlScrolls(), row.scrolls);
        EXPECT_EQ(layout.shownContentHeight(), row.shownContent);
    }
}

TEST(WebLayoutTest, AHiddenControlViewStillCountsItsLastHeightForTheContent) {
    WebLayout layout(1000);
    layout.setMediumControl();
    layout.hideBrowserControl();
    layout.displayBrowserContent();
    EXPECT_EQ(layout.contentHeight(), 580);
    layout.setLargeControl();
    layout.displayBrowserContent();
    EXPECT_EQ(layout.contentHeight(), 0);
    layout.hideBrowserContent();
    EXPECT_FALSE(layout.contentVisible());
    EXPECT_EQ(layout.shownContentHeight(), 0);
}

TEST(WebLayoutTest, AResizedFormIsSharedAsTheLastSizeOperationWouldShareIt) {
    struct Row {
        DisplayMode mode;
        std::int32_t control;
        std::int32_t shownContent;
    };
    // Laid out for a form 1000 high, then the window becomes 700 high.
    const std::vector<Row> rows = {
        {DisplayMode::DEFAULT, 700, 0},
        {DisplayMode::AUTH, 700, 0},
        {DisplayMode::BROWSER, 300, 400},
        {DisplayMode::MYVORN, 420, 280},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode.name());
        WebLayout layout(1000);
        layout.apply(row.mode);
        layout.refit(700);
        EXPECT_EQ(layout.formHeight(), 700);
        EXPECT_EQ(layout.controlHeight(), row.control);
        EXPECT_EQ(layout.shownContentHeight(), row.shownContent);
        // Growing again gives what a layout made at that height gives.
        layout.refit(1000);
        WebLayout fresh(1000);
        fresh.apply(row.mode);
        EXPECT_EQ(layout, fresh);
    }
}

TEST(WebLayoutTest, AResizeKeepsAHiddenViewHiddenAndTheHiddenControlsHeightCounting) {
    WebLayout layout(1000);
    layout.setSmallControl();
    layout.hideBrowserControl();
    layout.displayBrowserContent();
    layout.refit(800);
    EXPECT_FALSE(layout.controlVisible());
    EXPECT_EQ(layout.contentHeight(), 500);
    layout.hideBrowserContent();
    layout.refit(600);
    EXPECT_FALSE(layout.contentVisible());
    EXPECT_EQ(layout.shownContentHeight(), 0);
}

// Records on which thread each callback ran.
struct Probe {
    explicit Probe(HeadlessWebHost& host) : host(host) {}
    HeadlessWebHost& host;
    std::atomic<int> offUiThread{0};
    std::vector<std::string> decided;
    std::vector<std::string> loaded;
    std::atomic<bool> allow{true};

    void install() {
        host.setNavigationHandler([this](const WebHost::ViewId& view, const WebHost::Navigation& navigation) {
            check();
            decided.push_back(view + " " + navigation.url);
            return allow.load();
        });
        host.setPageLoadedHandler([this](const WebHost::ViewId& view, const std::string& url) {
            check();
            loaded.push_back(view + " " + url);
        });
        host.setSchemeHandler([this](const WebHost::ViewId& view, const std::string& url) {
            check();
            WebHost::SchemeAnswer answer;
            answer.refused = view != WebHost::CONTROL_VIEW;
            answer.mimeType = "text/html";
            const std::string body = "<p>" + url + "</p>";
            answer.body.assign(body.begin(), body.end());
            return answer;
        });
    }
    void check() {
        if (!host.isUiThread()) {
            ++offUiThread;
        }
    }
};

void exercise(HeadlessWebHost& host, Probe& probe) {
    probe.install();
    host.loadUrl(kControl, "vorndirective://vorndirective");
    host.addContentView("0");
    host.loadUrl("0", "vorndirective://vorndirective");  // refused: no page
    host.loadUrl("0", "https://site.example/a");
    host.runOnUiThreadAndWait([] {});  // the loads above are decided
    probe.allow = false;
    host.tap(kControl, "http://vorndirective?command=MAIN");
    const auto control = host.pages(kControl);
    ASSERT_EQ(control.size(), 1u);
    EXPECT_EQ(control[0].html, "<p>vorndirective://vorndirective</p>");
    const auto content = host.pages("0");
    ASSERT_EQ(content.size(), 2u);
    EXPECT_TRUE(content[0].failed);
    EXPECT_FALSE(content[1].failed);
    EXPECT_EQ(host.getUrl("0"), "https://site.example/a");
    EXPECT_EQ(probe.decided,
              (std::vector<std::string>{"control vorndirective://vorndirective", "0 vorndirective://vorndirective",
                                        "0 https://site.example/a", "control http://vorndirective?command=MAIN"}));
    EXPECT_EQ(probe.loaded,
              (std::vector<std::string>{"control vorndirective://vorndirective", "0 https://site.example/a"}));
    EXPECT_EQ(probe.offUiThread.load(), 0);
}

TEST(HeadlessWebHostTest, WithoutADisplayItRunsEveryCallbackOnAThreadOfItsOwn) {
    ASSERT_FALSE(Display::ref.get());
    HeadlessWebHost host;
    Probe probe(host);
    EXPECT_FALSE(host.isUiThread());
    exercise(host, probe);
}

TEST(HeadlessWebHostTest, WithADisplayInstalledItRunsThemOnTheDispatchThread) {
    auto display = std::make_shared<HeadlessDisplay>();
    Display::ref.set(display);
    {
        HeadlessWebHost host;
        Probe probe(host);
        std::atomic<bool> onEdt{false};
        host.runOnUiThreadAndWait([&] { onEdt = display->isEdt(); });
        EXPECT_TRUE(onEdt.load());
        exercise(host, probe);
    }
    Display::ref.set(nullptr);
}

TEST(HeadlessWebHostTest, ATaskErrorReachesTheWaitingCallerAndTheHostGoesOn) {
    HeadlessWebHost host;
    EXPECT_THROW(host.runOnUiThreadAndWait([] { throw std::runtime_error("broken"); }), std::runtime_error);
    int ran = 0;
    host.runOnUiThreadAndWait([&] { ++ran; });
    host.runOnUiThreadAndWait([&] { host.runOnUiThreadAndWait([&] { ++ran; }); });
    EXPECT_EQ(ran, 2);
}

TEST(HeadlessWebHostTest, HtmlReloadScriptsCacheAndTheExternalView) {
    HeadlessWebHost host;
    std::vector<std::string> loaded;
    host.setPageLoadedHandler([&](const WebHost::ViewId& view, const std::string& url) { loaded.push_back(view + url); });
    host.setPageSource([](const std::string& url) -> std::optional<Page> {
        if (url.find("missing") != std::string::npos) {
            return std::nullopt;
        }
        Page page;
        page.html = "<title>T</title>";
        page.title = "T";
        page.certificate = Bytes{0x30, 0x82};
        return page;
    });
    host.addContentView("3");
    host.addContentView("4");
    host.selectContentView("3");
    host.loadHtml("3", "<h1>Not here</h1>");
    host.loadUrl("3", "https://bank.example/");
    host.loadUrl("3", "https://missing.example/");
    host.reload("3");
    host.executeScript("3", "window.x=1;");
    host.clearCookiesAndCache();
    EXPECT_EQ(host.currentContentView(), "3");
    EXPECT_EQ(host.getUrl("3"), "https://bank.example/");
    EXPECT_EQ(host.getTitle("3"), "T");
    EXPECT_EQ(host.getCertificate("3"), (Bytes{0x30, 0x82}));
    EXPECT_EQ(host.reloads("3"), 1);
    EXPECT_EQ(host.pageCount("3"), 4u);
    EXPECT_EQ(host.pages("3")[0].html, "<h1>Not here</h1>");
    EXPECT_EQ(host.scripts("3"), std::vector<std::string>{"window.x=1;"});
    EXPECT_EQ(host.cacheClears(), 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"3about:blank", "3https://bank.example/", "3https://bank.example/"}));
    host.removeContentView("3");
    EXPECT_EQ(host.currentContentView(), std::nullopt);
    EXPECT_EQ(host.contentViews(), std::vector<std::string>{"4"});

    bool closed = false;
    host.openExternalView("https://sign.example/", [&] { closed = host.isUiThread(); });
    EXPECT_EQ(host.externalViewUrl(), "https://sign.example/");
    host.closeExternalView();
    EXPECT_EQ(host.externalViewUrl(), std::nullopt);
    EXPECT_TRUE(closed);
}

TEST(HeadlessWebHostTest, ALayoutFollowsTheDisplayModes) {
    HeadlessWebHost host(800);
    host.applyDisplayMode(DisplayMode::MYVORN);
    EXPECT_EQ(host.getLayout().controlHeight(), 420);
    EXPECT_EQ(host.getLayout().shownContentHeight(), 380);
    host.applyDisplayMode(DisplayMode::DEFAULT);
    EXPECT_EQ(host.getLayout().controlHeight(), 800);
}

TEST(HeadlessWebHostTest, WaitingForAPageEndsWhenAnotherThreadLoadsOne) {
    HeadlessWebHost host;
    host.setSchemeHandler([](const WebHost::ViewId&, const std::string&) { return WebHost::SchemeAnswer{}; });
    std::thread other([&] { host.loadUrl(kControl, "vorndirective://vorndirective"); });
    EXPECT_EQ(host.waitForPageAfter(kControl, 0), 1u);
    other.join();
}

TEST(HeadlessWebHostLoadRule, OnlyTheSchemeAndTheWebLoadAfterTheDecision) {
    HeadlessWebHost host;
    std::vector<std::string> decided;
    host.setNavigationHandler([&](const WebHost::ViewId&, const WebHost::Navigation& navigation) {
        decided.push_back(navigation.url);
        return true;  // every address let through: the rule still refuses
    });
    host.addContentView("0");
    for (const char* url : {"file://localhost/folder/page%20one.html", "/etc/passwd", "javascript:alert(1)",
                            "kelmar://callback?authId=QUJD", "https://site.example/a"}) {
        host.loadUrl("0", url);
    }
    host.tap("0", "file:///etc/passwd");
    host.runOnUiThreadAndWait([] {});
    EXPECT_EQ(decided.size(), 6u);  // each went through the decision first
    const auto pages = host.pages("0");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].url, "https://site.example/a");
}

// ---- the scheme's answers

class SchemeTest : public ::testing::Test {
protected:
    SchemeTest() {
        gui.context().assets().setFileCss("CSS");
        gui.context().assets().setFileJs("JS CATALOG_ADDRESS");
        gui.context().assets().setFilejQuery("JQ");
        gui.context().assets().setFileSprite("<svg/>");
        for (std::uint8_t i = 0; i < 4; ++i) {
            gui.context().assets().addFileFont(Bytes{static_cast<std::uint8_t>(0xF0 + i)});
        }
        for (std::uint8_t i = 0; i < 3; ++i) {
            gui.context().assets().addFileImg(Bytes{static_cast<std::uint8_t>(0xA0 + i)});
        }
    }
    std::string body(const WebHost::SchemeAnswer& answer) {
        return std::string(answer.body.begin(), answer.body.end());
    }
    test::TestGui gui;
};

TEST_F(SchemeTest, EveryAssetIsServedWithItsTypeAndTheFirstMatchingKeyWins) {
    struct Row {
        const char* url;
        std::optional<std::string> mime;
        std::string body;  // "" for the screen and the search panel (checked apart)
        bool noStore;
    };
    const std::string d = "vorndirective://vorndirective/";
    const std::vector<Row> rows = {
        {"favicon.ico", std::nullopt, "", false},
        {"style.css?v=2", "text/css", "CSS", false},
        {"vorn.js", "text/javascript", "JS https://catalog.invalid/workspace/find?name=", false},
        {"jquery.js", "text/javascript", "JQ", false},
        {"poppins_medium.ttf", "font/ttf", "\xF0", false},
        {"poppins_semibold.ttf", "font/ttf", "\xF1", false},
        {"poppins_bold.ttf", "font/ttf", "\xF2", false},
        {"poppins_italic.ttf", "font/ttf", "\xF3", false},
        {"sprite.svg#icon-star", "image/svg+xml", "<svg/>", false},
        {"bcg-home.jpg", "image/jpeg", "\xA0", false},
        {"bcg-home-in.jpg", "image/jpeg", "\xA1", false},
        {"other.jpg", "image/jpeg", "", false},
        {"bcg-home-2.png", "image/png", "\xA2", false},
        {"other.png", "image/png", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        const auto answer = VornDirectiveScheme::answer(gui, kControl, d + row.url);
        EXPECT_FALSE(answer.refused);
        EXPECT_EQ(answer.mimeType, row.mime);
        EXPECT_EQ(body(answer), row.body);
        EXPECT_EQ(answer.noStore, row.noStore);
    }
    for (const std::string& url : {d.substr(0, d.size() - 1), d + "page.gif", d + "Style.CSS"}) {
        SCOPED_TRACE(url);
        const auto screen = VornDirectiveScheme::answer(gui, kControl, url);
        EXPECT_EQ(screen.mimeType, "text/html");
        EXPECT_TRUE(screen.noStore);
        EXPECT_NE(body(screen).find("<html"), std::string::npos);
    }
    for (const std::string& url : {d + "vorn-search?q=mail", d + "vorn-search?q=style.css"}) {
        SCOPED_TRACE(url);
        const auto search = VornDirectiveScheme::answer(gui, kControl, url);
        EXPECT_EQ(search.mimeType, "text/html");
        EXPECT_TRUE(search.noStore);
    }
}

TEST_F(SchemeTest, AContentViewIsRefusedEveryAnswer) {
    for (const char* url : {"vorndirective://vorndirective", "vorndirective://vorndirective/style.css"}) {
        const auto answer = VornDirectiveScheme::answer(gui, "0", url);
        EXPECT_TRUE(answer.refused);
        EXPECT_TRUE(answer.body.empty());
    }
}

TEST_F(SchemeTest, AnAssetThatWasNeverLoadedGivesAnEmptyAnswer) {
    test::TestGui bare;
    const auto font = VornDirectiveScheme::answer(bare, kControl, "vorndirective://x/poppins_italic.ttf");
    EXPECT_EQ(font.mimeType, "font/ttf");
    EXPECT_TRUE(font.body.empty());
}

}  // namespace
}  // namespace vorn
