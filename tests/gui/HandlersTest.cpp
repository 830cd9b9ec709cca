#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestGui.h"
#include "foundation/text/Base64.h"
#include "foundation/text/URLEncoder.h"
#include "gui/views/CustomBrowserComponent.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/ViewTabControl.h"
#include "gui/navigation/WebClient.h"
#include "gui/navigation/WebAddress.h"
#include "gui/navigation/WebClientControl.h"

namespace vorn {
namespace {

const Bytes PAGE_DER = {0x30, 0x03, 0x02, 0x01, 0x2a};

// The generator with its tasks run inline and the external view recorded.
class HandlerGui : public test::TestGui {
public:
    HandlerGui() : tabs(std::make_shared<TabControl>(this)) { tabStrip().setTabControl(tabs); }
    ~HandlerGui() override { close(); }
    void invokeLater(std::function<void()> task) override { task(); }
    void openExternalPage(const std::string& url, std::function<void()> closed) override {
        external.push_back(url);
        closedCallback = std::move(closed);
    }
    void loadPage(const std::string& url) override { loads.push_back(url); }
    OptBytes getBrowserCertificate() override { return shownCertificate; }

    std::shared_ptr<TabControl> tabs;
    OptBytes shownCertificate;
    std::vector<std::string> external;
    std::function<void()> closedCallback;
};

// A link the user clicked.
WebHost::Navigation clicked(const std::string& url) { return WebHost::Navigation{url, true, true}; }

// A handler whose login is scripted.
class ScriptedClient : public WebClient {
public:
    using WebClient::WebClient;
    Outcome runLogin(const std::string& startUrl, const OptBytes& certificate) override {
        started.push_back(startUrl);
        certificates.push_back(certificate);
        return outcome;
    }
    Outcome outcome;
    std::vector<std::string> started;
    std::vector<OptBytes> certificates;
};

// A content view showing a page served over TLS.
struct ShownPage {
    ShownPage() : host(std::make_shared<HeadlessWebHost>(1000)) {
        host->setPageSource([](const std::string& url) -> std::optional<HeadlessWebHost::Page> {
            HeadlessWebHost::Page page;
            page.url = url;
            page.certificate = PAGE_DER;
            return page;
        });
        host->addContentView("1");
        const std::size_t seen = host->pageCount("1");
        host->loadUrl("1", "https://shop.example/cart");
        host->waitForPageAfter("1", seen);
        browser = std::make_shared<CustomBrowserComponent>(host, "1");
    }
    std::shared_ptr<HeadlessWebHost> host;
    std::shared_ptr<CustomBrowserComponent> browser;
};

TEST(HandlersTest, TheContentHandlerFiltersWhatThePageFollows) {
    struct Row {
        const char* name;
        std::string url;
        bool loads;
    };
    const std::vector<Row> rows = {
        {"plain page", "https://shop.example/a", true},
        {"a directive inside a query", "https://a.example/?next=http://vorndirective?button=1", true},
        {"a host that begins like the load link", "https://loader.example/", true},
        {"a launch URL deep in a query", "https://a.example/?q=x&r=kelmar://callback?id=1", true},
        {"an answer from a content page", "http://vorndirective?button=1", false},
        {"the control scheme", "vorndirective://vorndirective/x", false},
    };
    for (const Row& row : rows) {
        HandlerGui gui;
        auto client = std::make_shared<ScriptedClient>(gui, nullptr, false);
        EXPECT_EQ(client->shouldNavigate(row.url), row.loads) << row.name;
        EXPECT_TRUE(client->started.empty()) << row.name;
        EXPECT_TRUE(gui.loads.empty()) << row.name;
        EXPECT_EQ(gui.dialogs().getAnswer(), 0) << row.name;
    }
}

TEST(HandlersTest, AnAnswerFromAContentPageLeavesTheDialogWaiting) {
    HandlerGui gui;
    gui.dialogs().setDialog(std::string("<div>question</div>"));
    auto client = std::make_shared<ScriptedClient>(gui, nullptr, false);
    EXPECT_FALSE(client->shouldNavigate("http://vorndirective?button=1"));
    EXPECT_FALSE(client->shouldNavigate("http://vorndirective?command=MAIN"));
    EXPECT_EQ(gui.dialogs().getDialog(), std::optional<std::string>("<div>question</div>"));
    EXPECT_EQ(gui.dialogs().getAnswer(), 0);
    gui.cancelDialogs();
}

TEST(HandlersTest, LoadLinksAreCompletedWithHttpsOnly) {
    HandlerGui gui;
    auto client = std::make_shared<ScriptedClient>(gui, nullptr, false);
    EXPECT_FALSE(client->shouldNavigate("https://load?shop.example/x", clicked("https://load?shop.example/x")));
    EXPECT_FALSE(
        client->shouldNavigate("https://load?http://old.example/", clicked("https://load?http://old.example/")));
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://shop.example/x", "http://old.example/"}));
    EXPECT_EQ(WebClientControl::complete("bank.example"), "https://bank.example");
    EXPECT_EQ(WebClientControl::complete("http://bank.example"), "http://bank.example");
    EXPECT_EQ(WebClientControl::complete("httpbin.org"), "https://httpbin.org");
    EXPECT_EQ(WebClientControl::trim(" \t https://a.example/ \n"), "https://a.example/");
}

TEST(HandlersTest, ALaunchLinkStartsABackgroundLoginWithThePagesCertificate) {
    ShownPage shown;
    HandlerGui gui;
    auto client = std::make_shared<ScriptedClient>(gui, shown.browser, false);
    client->outcome.returnUrl = "https://shop.example/done?authId=1";
    client->outcome.hasResult = true;
    client->outcome.finalAction = VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER;

    test::FakeClockScope clock;
    const std::string launch = "kelmar://callback?authId=A&r3Url=https://s.example";
    EXPECT_FALSE(client->shouldNavigate(launch, clicked(launch)));
    ASSERT_EQ(client->started, (std::vector<std::string>{"kelmar://callback?authId=A&r3Url=https://s.example"}));
    EXPECT_EQ(client->certificates[0], PAGE_DER);
    EXPECT_FALSE(gui.contentAddresses().isAuthCertificate(std::string("https://shop.example/"))) << "no page shown yet";
    gui.shownCertificate = PAGE_DER;
    EXPECT_TRUE(gui.contentAddresses().isAuthCertificate(std::string("https://shop.example/")));
    {
        std::lock_guard lock(gui.context().guiMutex());
        EXPECT_EQ(gui.contentAddresses().authCertificates().at("shop.example"), Base64::encode(PAGE_DER));
    }
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::BROWSER);
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://shop.example/done?authId=1"}));

    // Only the part after the marker starts the login.
    clock.advance(WebClient::LAUNCH_SPACING_MILLIS);
    const std::string wrapped = "https://a.example/go?INNER_URI=kelmar://callback?id=7";
    EXPECT_FALSE(client->shouldNavigate(wrapped, clicked(wrapped)));
    EXPECT_EQ(client->started.back(), "kelmar://callback?id=7");
}

TEST(HandlersTest, TheOutcomeOfALoginDecidesTheCertificateAndThePage) {
    struct Row {
        const char* name;
        std::optional<std::string> returnUrl;
        bool hasResult;
        std::optional<VornFinalActionType> finalAction;
        OptBytes certificate;
        std::optional<std::string> pageUrl;
        bool recorded;
        VornCommand screen;
        std::vector<std::string> loads;
    };
    const std::string back = "https://shop.example/back";
    const std::vector<Row> rows = {
        {"secured, same host", back, true, VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER, PAGE_DER,
         std::string("https://shop.example/cart"), true, VornCommand::BROWSER, {back}},
        {"secured, another host gave the certificate", back, true, VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER,
         PAGE_DER, std::string("https://evil.example/"), false, VornCommand::BROWSER, {back}},
        {"secured, no certificate", back, true, VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER, std::nullopt,
         std::string("https://shop.example/cart"), false, VornCommand::BROWSER, {back}},
        {"another final action", back, true, VornFinalActionType::OPEN_INTERNAL_BROWSER, PAGE_DER,
         std::string("https://shop.example/cart"), false, VornCommand::BROWSER, {back}},
        // Without a return address or a result the run failed: its result page, nothing loaded.
        {"no return address", std::nullopt, true, VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER, PAGE_DER,
         std::string("https://shop.example/cart"), false, VornCommand::FINISH, {}},
        {"no result", back, false, std::nullopt, PAGE_DER, std::string("https://shop.example/cart"), false,
         VornCommand::FINISH, {}},
        {"the error end's result", back, true, VornFinalActionType::ERROR_PROCESSOR_CONTROL, PAGE_DER,
         std::string("https://shop.example/cart"), false, VornCommand::FINISH, {}},
        {"the interface's own return", "https://shop.example/r?x=1&finalAction=MAIN", true,
         VornFinalActionType::OPEN_SECURED_INTERNAL_BROWSER, PAGE_DER, std::string("https://shop.example/cart"), true,
         VornCommand::MAIN, {}},
    };
    for (const Row& row : rows) {
        HandlerGui gui;
        gui.contentAddresses().addAuthCertificate(std::string("https://shop.example/"), std::string("old"));
        gui.setScreen(VornCommand::AUTH);
        WebClient client(gui, nullptr, false);
        WebClient::Outcome outcome;
        outcome.returnUrl = row.returnUrl;
        outcome.hasResult = row.hasResult;
        outcome.finalAction = row.finalAction;
        client.handleOutcome(outcome, row.certificate, row.pageUrl);
        bool recorded = false;
        {
            std::lock_guard lock(gui.context().guiMutex());
            const auto found = gui.contentAddresses().authCertificates().find("shop.example");
            recorded = found != gui.contentAddresses().authCertificates().end() && found->second == Base64::encode(PAGE_DER);
        }
        EXPECT_EQ(recorded, row.recorded) << row.name;
        EXPECT_EQ(gui.context().getScreenType(), row.screen) << row.name;
        EXPECT_EQ(gui.runPages().isRunFailed(), row.screen == VornCommand::FINISH) << row.name;
        EXPECT_EQ(gui.loads, row.loads) << row.name;
    }
}

TEST(HandlersTest, ARunWhoseOwnEndSaidSuccessNeedsNoReturnAddress) {
    HandlerGui gui;
    gui.setScreen(VornCommand::AUTH);
    gui.runPages().setProcessStatus(VornProcessStatus::Green);
    WebClient client(gui, nullptr, false);
    WebClient::Outcome outcome;
    outcome.hasResult = true;
    outcome.finalAction = VornFinalActionType::CLOSE_VORN;
    client.handleOutcome(outcome, std::nullopt, std::nullopt);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    EXPECT_FALSE(gui.runPages().isRunFailed());
}

TEST(HandlersTest, TheControlHandler) {
    HandlerGui gui;
    WebClientControl control(gui, true);
    const int before = gui.refreshes();
    EXPECT_FALSE(control.shouldNavigate("http://vorndirective?command=SETTINGS"));
    EXPECT_GT(gui.refreshes(), before);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::SETTINGS);
    EXPECT_TRUE(control.shouldNavigate("vorndirective://vorndirective"));
    EXPECT_FALSE(control.shouldNavigate("https://load?news.example/"));
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://news.example/"}));

    // An outside page from a screen opens the external view; its close loads the follow-up.
    EXPECT_FALSE(control.shouldNavigate("https://sign.example/in?xopen=1&xurl=https://shop.example/after"));
    ASSERT_EQ(gui.external.size(), 1u);
    EXPECT_EQ(gui.external[0].find("xopen"), std::string::npos);
    EXPECT_EQ(gui.external[0].rfind("https://sign.example/in", 0), 0u);
    gui.closedCallback();
    EXPECT_EQ(gui.loads.back(), "https://shop.example/after");
}

// A content page's outside page without a follow-up address: once the
// outside view is closed, the content view loads the requested page.
TEST(HandlersTest, AnOutsidePageOfAContentViewWithoutFollowUpLoadsTheRequestedPageAfterwards) {
    class XopenGui : public HandlerGui {
    public:
        ~XopenGui() override { close(); }
        WebGuiAction processContentUrl(const std::string& url) override {
            WebGuiAction action;
            action.setActionType(WebGuiActionType::XOPEN);
            action.setUrl(url);
            return action;
        }
    };
    XopenGui gui;
    WebClient content(gui, nullptr, false);
    EXPECT_FALSE(content.shouldNavigate("https://sign.example/in", clicked("https://sign.example/in")));
    ASSERT_EQ(gui.external, (std::vector<std::string>{"https://sign.example/in"}));
    EXPECT_TRUE(gui.loads.empty());
    gui.closedCallback();
    EXPECT_EQ(gui.loads, (std::vector<std::string>{"https://sign.example/in"}));
}

TEST(HandlersTest, ALaunchLinkOnAScreenRunsTheCurrentTabsLogin) {
    HandlerGui gui;
    const auto tab = gui.tabs->addTab(std::optional<std::string>("https://shop.example/"));
    auto browser = std::make_shared<CustomBrowserComponent>(nullptr, tab->getIndex());
    auto client = std::make_shared<ScriptedClient>(gui, browser, false);
    browser->setWebClient(client);
    tab->setBrowser(browser);
    WebClientControl control(gui, true);
    EXPECT_FALSE(control.shouldNavigate("kelmar://callback?id=9"));
    EXPECT_EQ(client->started, (std::vector<std::string>{"kelmar://callback?id=9"}));
    // No result: the failed run's page, leading back to the main screen it started on.
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::FINISH);
    EXPECT_TRUE(gui.runPages().isRunFailed());
    EXPECT_EQ(gui.runPages().getRunOrigin(), VornCommand::MAIN);
}

// A launch text typed or pasted into the address bar runs as a launch the
// user followed: the current tab's login starts it, with no certificate of
// the page the tab shows (the text came from none), and no view is asked to
// load an address of the host "kelmar" or a web search holding its keys.
TEST(HandlersTest, ALaunchTextInTheAddressBarRunsWithoutALookUp) {
    ShownPage shown;
    HandlerGui gui;
    const auto tab = gui.tabs->addTab(std::optional<std::string>("https://shop.example/cart"));
    auto client = std::make_shared<ScriptedClient>(gui, shown.browser, false);
    shown.browser->setWebClient(client);
    tab->setBrowser(shown.browser);
    WebClientControl control(gui, true);
    const std::string launch = "kelmar://callback?authId=QUJD&r3Url=https%3A%2F%2Fs.example%2FR3";
    const std::string typed = URLEncoder::encode(launch);
    const std::string rows[] = {
        "http://vorndirective?search=" + typed,
        "http://vorndirective/?openurl=" + typed,
        "https://vorndirective?search=%20" + typed + "%0A",
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        gui.setScreen(VornCommand::BROWSER);
        gui.topBar().setSearchText(launch);
        const std::size_t before = client->started.size();
        EXPECT_FALSE(control.shouldNavigate(row));
        ASSERT_EQ(client->started.size(), before + 1);
        EXPECT_EQ(client->started.back(), launch);
        EXPECT_EQ(client->certificates.back(), std::nullopt);
        EXPECT_EQ(gui.topBar().getSearchText(), "");
    }
    for (const std::string& load : gui.loads) {
        EXPECT_NE(WebAddress::host(load), std::optional<std::string>("kelmar")) << load;
        EXPECT_EQ(load.find("QUJD"), std::string::npos) << load;
    }
    // A launch link the control view follows is still its page's.
    EXPECT_FALSE(control.shouldNavigate(launch));
    EXPECT_EQ(client->certificates.back(), PAGE_DER);
}

// ---- the tab set and its views

class RecordingBinding : public TabViewBinding {
public:
    void addTab(const std::shared_ptr<Tab>& tab) override {
        calls.push_back("add " + tab->getIndex());
        tab->setBrowser(std::make_shared<CustomBrowserComponent>(nullptr, tab->getIndex()));
    }
    void selectTab(const std::shared_ptr<Tab>& tab) override { calls.push_back("select " + tab->getIndex()); }
    void closeTab(const std::shared_ptr<Tab>& tab) override { calls.push_back("close " + tab->getIndex()); }
    std::vector<std::string> calls;
};

TEST(HandlersTest, TheTabSetTellsItsViewsBinding) {
    test::TestGui gui;
    std::shared_ptr<RecordingBinding> binding;
    ViewTabControl tabs(&gui, [&binding] { return binding; });
    const auto early = tabs.addTab(std::optional<std::string>("https://a.example/"));  // no binding yet
    EXPECT_EQ(early->getBrowser(), nullptr);
    tabs.waitForView(*early);  // nothing to wait for

    binding = std::make_shared<RecordingBinding>();
    const auto tab = tabs.addTab(std::optional<std::string>("https://b.example/"));
    tabs.waitForView(*tab);
    tabs.selectTab(early->getIndex());
    EXPECT_EQ(tabs.closeTab("999"), nullptr);
    tabs.closeTab(tab->getIndex());
    tabs.closeTab(early->getIndex());  // the last one: a fresh tab takes its place
    ASSERT_EQ(binding->calls.size(), 5u);
    EXPECT_EQ(binding->calls[0], "add " + tab->getIndex());
    EXPECT_EQ(binding->calls[1], "select " + early->getIndex());
    EXPECT_EQ(binding->calls[2], "close " + tab->getIndex());
    EXPECT_EQ(binding->calls[3].rfind("add ", 0), 0u);
    EXPECT_EQ(binding->calls[4], "close " + early->getIndex());
    EXPECT_EQ(tabs.count(), 1);
}

TEST(HandlersTest, TheBrowserComponentRecordsWithoutLoading) {
    ShownPage shown;
    CustomBrowserComponent browser(shown.host, "1");
    EXPECT_FALSE(browser.isLoaded());
    EXPECT_EQ(browser.getTabId(), std::nullopt);
    const std::size_t pages = shown.host->pageCount("1");
    browser.setUrl(std::string("https://elsewhere.example/"));
    EXPECT_EQ(browser.getUrl(), std::optional<std::string>("https://elsewhere.example/"));
    EXPECT_EQ(shown.host->pageCount("1"), pages);
    EXPECT_EQ(browser.getURL(), std::optional<std::string>("https://shop.example/cart"));
    EXPECT_EQ(browser.getCertificate(), PAGE_DER);

    CustomBrowserComponent orphan(nullptr, "2");
    EXPECT_EQ(orphan.getTitle(), "");
    orphan.destroy();
}

}  // namespace
}  // namespace vorn
