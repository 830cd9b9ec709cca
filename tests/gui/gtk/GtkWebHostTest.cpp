#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/pem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit/webkit.h>
#include <unistd.h>

#include "../../platform/TempDirectory.h"
#include "LoopbackHttpsPage.h"
#include "foundation/text/URLDecoder.h"
#include "gui/pages/PageSecurityPolicy.h"
#include "gui/gtk/GtkWebHost.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpsPage;
using ViewId = WebHost::ViewId;
const ViewId CONTROL(WebHost::CONTROL_VIEW);

struct Event {
    ViewId view;
    std::string url;
};

// One host per test; every wait is for an event, bounded by a watchdog.
class GtkWebHostTest : public ::testing::Test {
protected:
    // lasting: the content views keep their data in a directory (data_);
    // early: the control view's engine process starts with the window.
    explicit GtkWebHostTest(bool lasting = false, bool early = false)
        : data_(lasting ? std::make_unique<test::TempDirectory>() : nullptr), host_([this, early] {
              GtkWebHost::Options options;
              if (data_) {
                  options.dataDirectory = data_->sub("web");
              }
              options.startControlEngineEarly = early;
              return options;
          }()) {}

    void SetUp() override {
        host_.setNavigationHandler([this](const ViewId& view, const WebHost::Navigation& navigation) {
            std::lock_guard<std::mutex> lock(mutex_);
            navigations_.push_back({view, navigation.url});
            changed_.notify_all();
            return allow_(view, navigation.url);
        });
        host_.setPageLoadedHandler([this](const ViewId& view, const std::string& url) {
            std::lock_guard<std::mutex> lock(mutex_);
            loads_.push_back({view, url});
            changed_.notify_all();
        });
        host_.setSchemeHandler([this](const ViewId& view, const std::string& url) {
            std::lock_guard<std::mutex> lock(mutex_);
            schemeRequests_.push_back({view, url});
            WebHost::SchemeAnswer answer;
            answer.mimeType = "text/html";
            const std::string page = "<html><head><title>Served</title></head><body>served</body></html>";
            answer.body.assign(page.begin(), page.end());
            return answer;
        });
    }

    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, done);
    }

    static std::size_t countFor(const std::vector<Event>& events, const ViewId& view) {
        std::size_t n = 0;
        for (const Event& e : events) {
            n += e.view == view ? 1 : 0;
        }
        return n;
    }

    std::size_t loadsOf(const ViewId& view) { return countFor(loads_, view); }

    // Loads the page in the view and waits until it has finished.
    void show(const ViewId& view, const std::string& html) {
        std::size_t before;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            before = loadsOf(view);
        }
        host_.loadHtml(view, html);
        ASSERT_TRUE(waitUntil([&] { return loadsOf(view) > before; })) << "page not shown in view " << view;
    }

    // The control view's and the tab's heights as their pages see them
    // ("<control> <content>", the content 0 while hidden), once they are the
    // expected ones: the engine hears of a new size after the allocation, so
    // they are asked again (each a round trip to it) for at most 30 s.
    std::string heightsOnceThey(const ViewId& tab, const std::string& expected) {
        const auto heights = [&] {
            const std::string control = host_.evaluate(CONTROL, "String(innerHeight)").value_or("?");
            bool shown = false;
            host_.runOnUiThreadAndWait([&] {
                GtkWidget* stack = gtk_widget_get_last_child(gtk_window_get_child(host_.window()));
                shown = gtk_widget_get_visible(stack);
            });
            return control + " " + (shown ? host_.evaluate(tab, "String(innerHeight)").value_or("?") : "0");
        };
        std::string seen = heights();
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (seen != expected && std::chrono::steady_clock::now() < deadline) {
            seen = heights();
        }
        return seen;
    }

    std::vector<Event> navigationsTo(const std::string& part) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Event> found;
        for (const Event& e : navigations_) {
            if (e.url.find(part) != std::string::npos) {
                found.push_back(e);
            }
        }
        return found;
    }

    bool waitForNavigationTo(const std::string& part) {
        return waitUntil([&] {
            for (const Event& e : navigations_) {
                if (e.url.find(part) != std::string::npos) {
                    return true;
                }
            }
            return false;
        });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> navigations_;
    std::vector<Event> loads_;
    std::vector<Event> schemeRequests_;
    // Directive addresses are handled, not loaded; the rest loads.
    std::function<bool(const ViewId&, const std::string&)> allow_ = [](const ViewId&, const std::string& url) {
        return url.find("//vorndirective") == std::string::npos || url.rfind("vorndirective://", 0) == 0;
    };
    // Goes after the host, which may write there up to its end.
    std::unique_ptr<test::TempDirectory> data_;
    // Last, so it goes first: its callbacks use the records above.
    GtkWebHost host_;
};

TEST_F(GtkWebHostTest, APageGivenAsTextIsShownWithItsTitleWithoutANavigationToDecide) {
    show(CONTROL, "<html><head><title>Screen</title></head><body>x</body></html>");
    EXPECT_EQ(host_.getUrl(CONTROL), std::optional<std::string>("about:blank"));
    EXPECT_EQ(host_.evaluate(CONTROL, "document.title"), std::optional<std::string>("Screen"));
    // The engine hands the title over on its own after the load; each script
    // round trip gives it a turn.
    std::optional<std::string> title = host_.getTitle(CONTROL);
    for (int turn = 0; turn < 100 && title != std::optional<std::string>("Screen"); ++turn) {
        host_.evaluate(CONTROL, "0");
        title = host_.getTitle(CONTROL);
    }
    EXPECT_EQ(title, std::optional<std::string>("Screen"));
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(navigations_.empty());
}

// The control view's engine process may end (the engine's renderer can
// crash); the program's page is asked for again and shown.
TEST_F(GtkWebHostTest, AControlViewWhoseWebProcessEndedShowsItsPageAgain) {
    const std::string url = "vorndirective://vorndirective/screen";
    host_.loadUrl(CONTROL, url);
    ASSERT_TRUE(waitUntil([&] { return loadsOf(CONTROL) == 1; }));
    host_.runOnUiThreadAndWait([&] {
        GtkWidget* control = gtk_widget_get_first_child(gtk_window_get_child(host_.window()));
        webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(control));
    });
    ASSERT_TRUE(waitUntil([&] { return loadsOf(CONTROL) == 2; })) << "the page was not shown again";
    EXPECT_EQ(host_.evaluate(CONTROL, "document.body.textContent"), std::optional<std::string>("served"));
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(schemeRequests_.size(), 2u);
}

TEST_F(GtkWebHostTest, TheDirectiveSchemeAnswersTheControlViewOnly) {
    const std::string url = "vorndirective://vorndirective/screen";
    host_.loadUrl(CONTROL, url);
    ASSERT_TRUE(waitUntil([&] { return loadsOf(CONTROL) == 1; }));
    EXPECT_EQ(host_.evaluate(CONTROL, "document.body.textContent"), std::optional<std::string>("served"));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ASSERT_EQ(schemeRequests_.size(), 1u);
        EXPECT_EQ(schemeRequests_[0].view, CONTROL);
        EXPECT_EQ(schemeRequests_[0].url, url);
        ASSERT_FALSE(navigations_.empty());
        EXPECT_EQ(navigations_[0].view, CONTROL);
    }

    host_.addContentView("1");
    host_.loadUrl("1", url);
    // A later page in the same view shows that the scheme's load is over.
    show("1", "<html><body>after</body></html>");
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(schemeRequests_.size(), 1u);
    for (const Event& e : loads_) {
        EXPECT_FALSE(e.view == "1" && e.url == url) << "a content view showed a page of the scheme";
    }
}

TEST_F(GtkWebHostTest, AddressesOutsideTheLoadRuleNeverReachTheEngine) {
    host_.addContentView("1");
    const std::string refused[] = {"file:///etc/passwd", "/etc/passwd", "kelmar://callback?authId=QUJD",
                                   "javascript:document.title='x'"};
    for (const auto& url : refused) {
        host_.loadUrl("1", url);
    }
    // A later page in the same view shows that nothing before it was loaded.
    show("1", "<html><body>after</body></html>");
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& url : refused) {
        for (const Event& e : loads_) {
            EXPECT_NE(e.url, url) << "loaded";
        }
        for (const Event& e : navigations_) {
            EXPECT_NE(e.url, url) << "handed to the engine";
        }
    }
}

TEST_F(GtkWebHostTest, AContentPageThatGoesToTheDirectiveSchemeGetsNothing) {
    // Even with the navigation let through, the content views' context does
    // not know the scheme: no request reaches its handler, no page of it shows.
    host_.addContentView("1");
    const std::string target = "vorndirective://vorndirective";
    for (const std::string& way : {std::string("document.getElementById('go').click()"),
                                   "window.location.href = '" + target + "'"}) {
        show("1", R"(<html><body><a id="go" href="vorndirective://vorndirective">go</a>page</body></html>)");
        const std::size_t before = navigationsTo(target).size();
        host_.executeScript("1", way);
        ASSERT_TRUE(waitUntil([&] {
            std::size_t n = 0;
            for (const Event& e : navigations_) {
                n += e.view == "1" && e.url.rfind(target, 0) == 0 ? 1 : 0;
            }
            return n > before;
        })) << way;
        // A later page in the same view shows that the attempt is over.
        show("1", "<html><body>after</body></html>");
        EXPECT_EQ(host_.evaluate("1", "document.body.textContent"), std::optional<std::string>("after")) << way;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(schemeRequests_.empty());
    for (const Event& e : loads_) {
        EXPECT_FALSE(e.view == "1" && e.url.rfind(target, 0) == 0) << "a content view showed a page of the scheme";
    }
}

TEST_F(GtkWebHostTest, ATappedDirectiveLinkReachesTheHandlerAndThePageStays) {
    show(CONTROL, R"(<html><body><a id="ok" href="http://vorndirective?button=1">ok</a></body></html>)");
    host_.executeScript(CONTROL, "document.getElementById('ok').click()");
    ASSERT_TRUE(waitForNavigationTo("button=1"));
    const auto seen = navigationsTo("button=1");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].view, CONTROL);
    // The engine adds a slash before the query.
    EXPECT_TRUE(seen[0].url == "http://vorndirective?button=1" || seen[0].url == "http://vorndirective/?button=1")
        << seen[0].url;
    EXPECT_EQ(host_.evaluate(CONTROL, "document.getElementById('ok') !== null"), std::optional<std::string>("true"));
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(loadsOf(CONTROL), 1u);
}

TEST_F(GtkWebHostTest, TypedTextArrivesPercentEncodedExactlyOnce) {
    show(CONTROL, "<html><body></body></html>");
    host_.executeScript(CONTROL,
                        "location.href = 'http://vorndirective/?textresult=' + "
                        "encodeURIComponent('+ % & \\' = zwei W\\u00f6rter')");
    ASSERT_TRUE(waitForNavigationTo("textresult="));
    const auto seen = navigationsTo("textresult=");
    ASSERT_EQ(seen.size(), 1u);
    const std::string prefix = "http://vorndirective/?textresult=";
    ASSERT_EQ(seen[0].url.rfind(prefix, 0), 0u) << seen[0].url;
    // The engine may escape the apostrophe as well; one decoding gives the text.
    EXPECT_EQ(URLDecoder::decode(seen[0].url.substr(prefix.size())), "+ % & ' = zwei W\xc3\xb6rter");
}

TEST_F(GtkWebHostTest, ANewWindowNeverOpensAndItsAddressGoesToTheHandler) {
    host_.addContentView("1");
    show("1", R"(<html><body><a id="w" target="_blank" href="https://example.invalid/x">w</a></body></html>)");
    allow_ = [](const ViewId&, const std::string&) { return false; };
    const auto windows = host_.windowCount();
    host_.executeScript("1", "document.getElementById('w').click()");
    ASSERT_TRUE(waitForNavigationTo("example.invalid/x"));
    const auto seen = navigationsTo("example.invalid/x");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].view, "1");
    EXPECT_EQ(host_.windowCount(), windows);
}

TEST_F(GtkWebHostTest, AContentPageOverHttpsGivesItsConnectionsCertificate) {
    LoopbackHttpsPage page;
    host_.allowCertificateForLoopbackHost(page.certificatePem(), "127.0.0.1");
    host_.addContentView("1");
    host_.loadUrl("1", page.url());
    ASSERT_TRUE(waitUntil([&] { return loadsOf("1") == 1; }));
    EXPECT_EQ(host_.evaluate("1", "document.title"), std::optional<std::string>("Bank"));
    EXPECT_EQ(host_.getCertificate("1"), OptBytes(page.certificateDer()));
    EXPECT_EQ(host_.getCertificate(CONTROL), std::nullopt);
}

TEST_F(GtkWebHostTest, ATrustedAuthorityLetsALoopbackPageThroughAndNothingElse) {
    LoopbackHttpsPage page;
    const std::string file = ::testing::TempDir() + "vorn-authority-" + std::to_string(::getpid()) + ".pem";
    std::ofstream(file, std::ios::trunc) << page.authorityPem();
    host_.addContentView("1");
    host_.addContentView("2");
    // Without the authority the page fails and the view stays as it was.
    show("1", "<html><head><title>Before</title></head><body>before</body></html>");
    host_.loadUrl("1", page.url());
    ASSERT_TRUE(waitForNavigationTo(page.url()));
    show("2", "<html><body>flush</body></html>");
    EXPECT_EQ(host_.evaluate("1", "document.title"), std::optional<std::string>("Before"));

    host_.trustAuthorityForLoopbackHosts(file);
    std::remove(file.c_str());
    // In a view of its own: the engine now and then cancels the next load of
    // a view whose load it has just failed for its certificate.
    host_.addContentView("3");
    host_.loadUrl("3", page.url());
    ASSERT_TRUE(waitUntil([&] { return loadsOf("3") > 0; }));
    EXPECT_EQ(host_.evaluate("3", "document.title"), std::optional<std::string>("Bank"));
    EXPECT_EQ(host_.getCertificate("3"), OptBytes(page.certificateDer()));
    EXPECT_THROW(host_.trustAuthorityForLoopbackHosts(file), std::invalid_argument);
}

TEST_F(GtkWebHostTest, ANewWindowTheHandlerLetsThroughLoadsInTheSameView) {
    LoopbackHttpsPage page;
    host_.allowCertificateForLoopbackHost(page.certificatePem(), "127.0.0.1");
    host_.addContentView("1");
    host_.loadUrl("1", page.url());
    ASSERT_TRUE(waitUntil([&] { return loadsOf("1") == 1; }));
    const auto windows = host_.windowCount();
    host_.executeScript("1", "document.getElementById('w').click()");
    ASSERT_TRUE(waitUntil([&] { return loadsOf("1") == 2; }));
    EXPECT_EQ(host_.getUrl("1"), std::optional<std::string>(page.url("/other")));
    EXPECT_EQ(host_.windowCount(), windows);
    EXPECT_EQ(navigationsTo("/other").size(), 1u) << "the handler decides once";
}

// The authority of the CA file counts for a loopback page only with a
// certificate that names the page's host.
class WebViewTls : public GtkWebHostTest {
protected:
    // Loads the page in a new content view that trusts the page's authority;
    // true when the page was shown, false when its load failed.
    std::optional<bool> shown(const LoopbackHttpsPage& page, const ViewId& view) {
        const std::string file =
            ::testing::TempDir() + "vorn-authority-" + std::to_string(::getpid()) + "-" + view + ".pem";
        std::ofstream(file, std::ios::trunc) << page.authorityPem();
        host_.trustAuthorityForLoopbackHosts(file);
        std::remove(file.c_str());
        host_.addContentView(view);
        host_.addWebEventListener(view, WebHost::ON_ERROR, [this](const ViewId& failed, const std::string& url) {
            std::lock_guard<std::mutex> lock(mutex_);
            errors_.push_back({failed, url});
            changed_.notify_all();
        });
        host_.loadUrl(view, page.url());
        if (!waitUntil([&] { return loadsOf(view) + errorsOf(view) > 0; })) {
            return std::nullopt;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return loadsOf(view) == 1 && errorsOf(view) == 0;
    }

    std::size_t errorsOf(const ViewId& view) { return countFor(errors_, view); }

    std::vector<Event> errors_;
};

TEST_F(WebViewTls, TheAuthorityCountsOnlyForACertificateThatNamesThePagesHost) {
    struct Row {
        const char* name;
        LoopbackHttpsPage::Presents presents;
        bool shown;
    };
    const Row rows[] = {
        {"the certificate names 127.0.0.1", LoopbackHttpsPage::Presents::LOOPBACK, true},
        {"the certificate names wrong-host.invalid", LoopbackHttpsPage::Presents::OTHER_HOST, false},
    };
    int n = 0;
    std::map<ViewId, std::size_t> errors;  // ON_ERROR a view
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LoopbackHttpsPage page({}, row.presents);
        const ViewId view = std::to_string(++n);
        EXPECT_EQ(shown(page, view), std::optional<bool>(row.shown));
        if (row.shown) {
            EXPECT_EQ(host_.evaluate(view, "document.title"), std::optional<std::string>("Bank"));
            EXPECT_EQ(host_.getCertificate(view), OptBytes(page.certificateDer()));
        } else {
            EXPECT_EQ(host_.getUrl(view), std::nullopt);
        }
    }
}

// The control view's process started by an empty page with the window: the
// pages asked for before it is there load after it, the last one shown, and
// nothing of the empty page reaches a handler or a listener.
class ControlEngineStartedEarly : public GtkWebHostTest {
protected:
    ControlEngineStartedEarly() : GtkWebHostTest(false, true) {}
};

TEST_F(ControlEngineStartedEarly, TheListenersHearOnlyOfThePagesAskedFor) {
    std::vector<std::string> heard;
    for (const std::string_view event : {WebHost::ON_START, WebHost::ON_LOAD, WebHost::ON_ERROR, WebHost::ON_TITLE}) {
        host_.addWebEventListener(CONTROL, event, [this, &heard, event](const ViewId&, const std::string& detail) {
            std::lock_guard<std::mutex> lock(mutex_);
            heard.push_back(std::string(event) + " " + detail);
            changed_.notify_all();
        });
    }
    // Asked for at once, most likely while the empty page still loads.
    host_.loadUrl(CONTROL, "vorndirective://vorndirective/first");
    host_.loadUrl(CONTROL, "vorndirective://vorndirective/second");
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(loads_.begin(), loads_.end(), [](const Event& e) { return e.url.ends_with("/second"); });
    }));
    EXPECT_EQ(host_.getUrl(CONTROL), std::optional<std::string>("vorndirective://vorndirective/second"));
    EXPECT_EQ(host_.evaluate(CONTROL, "document.body.textContent"), std::optional<std::string>("served"));
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& event : heard) {
        EXPECT_EQ(event.find("about:blank"), std::string::npos) << event;
    }
    for (const Event& load : loads_) {
        EXPECT_NE(load.url, "about:blank");
    }
    for (const Event& navigation : navigations_) {
        EXPECT_NE(navigation.url, "about:blank");
    }
    EXPECT_FALSE(schemeRequests_.empty());
}

TEST_F(ControlEngineStartedEarly, APageGivenAsTextIsShownAfterTheEmptyOne) {
    show(CONTROL, "<html><head><title>Screen</title></head><body>first screen</body></html>");
    EXPECT_EQ(host_.evaluate(CONTROL, "document.body.textContent"), std::optional<std::string>("first screen"));
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(loadsOf(CONTROL), 1u);
}

// The engine's web processes this test started (each under its sandbox).
std::size_t webProcesses() {
    std::map<int, std::vector<std::pair<int, std::string>>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        int parent = 0;
        fields >> state >> parent;
        if (state != "Z") {
            children[parent].emplace_back(std::stoi(name), stat.substr(stat.find('(') + 1, close - stat.find('(') - 1));
        }
    }
    std::size_t found = 0;
    std::vector<int> todo = {static_cast<int>(::getpid())};
    while (!todo.empty()) {
        const int pid = todo.back();
        todo.pop_back();
        for (const auto& [child, name] : children[pid]) {
            todo.push_back(child);
            found += name.starts_with("WebKitWebProces") ? 1 : 0;
        }
    }
    return found;
}

// Content views with lasting storage and a plain loopback server whose pages
// the engine caches: a return address with its key leaves no trace on disk
// and no history behind the pages that follow it.
class WebViewKeyedLoad : public GtkWebHostTest {
protected:
    WebViewKeyedLoad() : GtkWebHostTest(true) {
        server_.Get("/return", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                returnAgents_.push_back(request.get_header_value("User-Agent"));
            }
            response.set_content("<html><head><title>Return</title></head><body>signed in</body></html>", "text/html");
        });
        server_.Get("/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>Page</title></head><body>page</body></html>", "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~WebViewKeyedLoad() override {
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Loads the address in the view and waits until it has finished.
    void open(const ViewId& view, const std::string& address) {
        std::size_t before;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            before = loadsOf(view);
        }
        host_.loadUrl(view, address);
        ASSERT_TRUE(waitUntil([&] { return loadsOf(view) > before; })) << address;
    }

    // Whether a file under the data directory holds the text.
    bool onDisk(const std::string& text) const {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(data_->path(), error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file(error)) {
                continue;
            }
            std::ifstream in(it->path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (content.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::vector<std::string> returnAgents_;
};

// Each load that changes the tab's session gives it a new view; the one it
// replaces takes its process with it, where the engine would keep it for a
// later page of the site (with what the page held: the return page its key).
TEST_F(WebViewKeyedLoad, AReplacedViewTakesItsEngineProcessWithIt) {
    const ViewId tab("1");
    host_.addContentView(tab);
    open(tab, url("/page?first=1"));
    ASSERT_EQ(webProcesses(), 1u);
    for (const std::string& next : {url("/return?authId=QUJD&authKey=S2V5T25l"), url("/page?second=1"),
                                    url("/return?authId=QUJD&authKey=S2V5VHdv")}) {
        open(tab, next);
        // The ended process goes a little later: each script's round trip gives it time.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (webProcesses() != 1 && std::chrono::steady_clock::now() < deadline) {
            host_.evaluate(tab, "0", 1s);
        }
        EXPECT_EQ(webProcesses(), 1u) << next;
    }
}

TEST_F(WebViewKeyedLoad, AReturnAddressWithItsKeyReachesNoFileAndNoHistoryBehindTheNextPage) {
    const std::string key = "S2V5T2ZUaGVSZXR1cm5BZGRyZXNz";
    const std::string marker = "TGFzdGluZ1BhZ2VNYXJrZXI";
    const ViewId tab("1");
    host_.addContentView(tab);
    host_.setUserAgent(tab, "VornKeyedTest/1.0");
    std::atomic<int> heard{0};
    host_.addWebEventListener(tab, WebHost::ON_LOAD, [&heard](const ViewId&, const std::string&) { ++heard; });

    open(tab, url("/page?first=1"));
    open(tab, url("/return?authId=QUJD&authKey=" + key));
    EXPECT_EQ(host_.evaluate(tab, "document.title"), std::optional<std::string>("Return"));
    // A view of its own: the pages before it are not in its history.
    EXPECT_EQ(host_.evaluate(tab, "String(history.length)"), std::optional<std::string>("1"));
    open(tab, url("/page?marker=" + marker));
    EXPECT_EQ(host_.evaluate(tab, "document.title"), std::optional<std::string>("Page"));
    EXPECT_EQ(host_.evaluate(tab, "String(history.length)"), std::optional<std::string>("1"));
    // The view's listeners and user agent went along.
    EXPECT_EQ(heard.load(), 3);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_EQ(returnAgents_, std::vector<std::string>{"VornKeyedTest/1.0"});
    }

    // The lasting session writes its cache a little later: the last page shows it has.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!onDisk(marker) && std::chrono::steady_clock::now() < deadline) {
        host_.evaluate(tab, "0", 1s);
    }
    ASSERT_TRUE(onDisk(marker));
    EXPECT_FALSE(onDisk(key));
}

TEST(GtkWebHostCertificates, OnlyALoopbackHostMayHaveACertificateOfItsOwn) {
    GtkWebHost host;
    EXPECT_THROW(host.allowCertificateForLoopbackHost("x", "bank.example"), std::invalid_argument);
    EXPECT_THROW(host.allowCertificateForLoopbackHost("not a certificate", "127.0.0.1"), std::invalid_argument);
}

TEST_F(GtkWebHostTest, ThePagesPolicyRunsItsOwnHandlersAndNothingSmuggledIn) {
    const std::string own = R"(<button id="own" onclick="window.ran = 'own'">own</button>)";
    const std::string smuggled =
        R"(<button id="evil" onclick="window.evilRan = 1">evil</button><script>window.evilScript = 1;</script>)";
    const std::string policy = PageSecurityPolicy::policy(PageSecurityPolicy::collect(own), std::nullopt);
    show(CONTROL, "<html><head><meta charset=\"utf-8\">" + PageSecurityPolicy::meta(policy) + "</head><body>" +
                      own + smuggled + "</body></html>");
    host_.executeScript(CONTROL, "document.getElementById('own').click(); document.getElementById('evil').click();");
    EXPECT_EQ(host_.evaluate(CONTROL, "String(window.ran)"), std::optional<std::string>("own"));
    EXPECT_EQ(host_.evaluate(CONTROL, "String(window.evilRan)"), std::optional<std::string>("undefined"));
    EXPECT_EQ(host_.evaluate(CONTROL, "String(window.evilScript)"), std::optional<std::string>("undefined"));
}

TEST_F(GtkWebHostTest, TheExternalViewReportsItsCloseOnceOnTheUiThread) {
    std::atomic<int> closes{0};
    std::atomic<bool> onUiThread{false};
    host_.openExternalView("about:blank", [&] {
        onUiThread = host_.isUiThread();
        ++closes;
    });
    const auto windows = [&] { return host_.windowCount(); };
    EXPECT_TRUE(host_.externalViewOpen());
    const auto open = windows();
    host_.closeExternalView();
    host_.closeExternalView();
    EXPECT_EQ(closes.load(), 1);
    EXPECT_TRUE(onUiThread.load());
    EXPECT_FALSE(host_.externalViewOpen());
    EXPECT_EQ(windows(), open - 1);
}

TEST_F(GtkWebHostTest, WaitingTasksRunOnTheUiThreadAndHandBackTheirErrors) {
    EXPECT_FALSE(host_.isUiThread());
    bool onUi = false;
    host_.runOnUiThreadAndWait([&] { onUi = host_.isUiThread(); });
    EXPECT_TRUE(onUi);
    EXPECT_THROW(host_.runOnUiThreadAndWait([] { throw std::runtime_error("task"); }), std::runtime_error);
    // Nested: a waiting call from the UI thread runs at once.
    int order = 0;
    host_.runOnUiThreadAndWait([&] {
        host_.runOnUiThreadAndWait([&] { order = 1; });
        order = order == 1 ? 2 : -1;
    });
    EXPECT_EQ(order, 2);
}

TEST_F(GtkWebHostTest, AContentViewReportsItsEventsAndSendsItsOwnUserAgent) {
    const ViewId tab("1");
    host_.addContentView(tab);
    std::vector<std::string> events;
    for (const auto event : {WebHost::ON_START, WebHost::ON_LOAD, WebHost::ON_ERROR, WebHost::ON_MESSAGE}) {
        host_.addWebEventListener(tab, event, [this, &events, event](const ViewId& view, const std::string& detail) {
            std::lock_guard<std::mutex> lock(mutex_);
            events.push_back(std::string(event) + " " + view + (event == WebHost::ON_MESSAGE ? " " + detail : ""));
            changed_.notify_all();
        });
    }
    host_.setUserAgent(tab, "TestAgent/9 (KELMAR;9)");
    show(tab, "<html><head><title>T</title></head><body>t</body></html>");
    EXPECT_EQ(host_.evaluate(tab, "navigator.userAgent"), "TestAgent/9 (KELMAR;9)");
    EXPECT_NE(host_.evaluate(CONTROL, "navigator.userAgent"), "TestAgent/9 (KELMAR;9)");  // per view
    host_.executeScript(tab, "window.webkit.messageHandlers.vorn.postMessage('hello')");
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& e : events) {
            if (e == "onMessage 1 hello") {
                return true;
            }
        }
        return false;
    }));
    // The content views do not know the control view's scheme: the load fails.
    host_.loadUrl(tab, "vorndirective://vorndirective");
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& e : events) {
            if (e == "onError 1") {
                return true;
            }
        }
        return false;
    }));
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "onStart 1");
    EXPECT_EQ(events[1], "onLoad 1");
}

// The engine's early connection to a host is dropped by its own certificate
// check while the page's request waits on it: the page fails as cancelled,
// with no word of the certificate. That report, given to the view as the
// engine gives it, still names what the host presents.
TEST_F(GtkWebHostTest, ALoadTheNetworkLayerCancelledFailsForWhatTheHostPresents) {
    LoopbackHttpsPage page;
    // A loopback port that was free a moment ago: nothing listens there.
    const std::string refused = "https://127.0.0.1:" + std::to_string([] {
        GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
        g_socket_bind(socket, any, FALSE, nullptr);
        GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
        const guint16 port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
        g_object_unref(bound);
        g_object_unref(any);
        g_object_unref(loopback);
        g_socket_close(socket, nullptr);
        g_object_unref(socket);
        return port;
    }()) + "/";
    struct Row {
        const char* name;
        std::string url;
        bool trusted;
        std::optional<WebHost::LoadFailure> failure;  // none: the page loads
    };
    const std::vector<Row> rows = {
        {"unknown authority", page.url(), false, WebHost::LoadFailure::UNTRUSTED_CERTIFICATE},
        {"refused port", refused, false, WebHost::LoadFailure::CONNECTION_REFUSED},
        {"trusted authority", page.url(), true, std::nullopt},
    };
    int n = 0;
    std::map<ViewId, std::size_t> errors;  // ON_ERROR a view
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.trusted) {
            const std::string file = ::testing::TempDir() + "vorn-authority-" + std::to_string(::getpid()) + ".pem";
            std::ofstream(file, std::ios::trunc) << page.authorityPem();
            host_.trustAuthorityForLoopbackHosts(file);
            std::remove(file.c_str());
        }
        const ViewId tab(std::to_string(++n));
        host_.addContentView(tab);
        host_.addWebEventListener(tab, WebHost::ON_ERROR, [this, &errors](const ViewId& view, const std::string&) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++errors[view];
            changed_.notify_all();
        });
        show(tab, "<html><head><title>Before</title></head><body>before</body></html>");
        host_.runOnUiThreadAndWait([&] {
            GtkWidget* stack = gtk_widget_get_last_child(gtk_window_get_child(host_.window()));
            GtkWidget* view = gtk_stack_get_child_by_name(GTK_STACK(stack), tab.c_str());
            ASSERT_NE(view, nullptr);
            GError* cancelled = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "Operation was cancelled");
            gboolean handled = FALSE;
            g_signal_emit_by_name(view, "load-failed", WEBKIT_LOAD_STARTED, row.url.c_str(), cancelled, &handled);
            g_error_free(cancelled);
        });
        if (row.failure) {
            ASSERT_TRUE(waitUntil([&] { return errors[tab] > 0; }));
            const auto error = host_.getLoadError(tab);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->failure, *row.failure);
            EXPECT_EQ(error->host, "127.0.0.1");
        } else {
            ASSERT_TRUE(waitUntil([&] { return loadsOf(tab) > 1; }));
            EXPECT_EQ(host_.evaluate(tab, "document.title"), std::optional<std::string>("Bank"));
        }
        std::lock_guard<std::mutex> lock(mutex_);
        EXPECT_EQ(errors[tab], row.failure ? 1u : 0u);
    }
}

TEST_F(GtkWebHostTest, BothViewsSendTheApplicationsMarkAndVersionToAPageServer) {
    const std::string agent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 11_0 like Mac OS X) AppleWebKit/604.1.38 (KHTML, like Gecko) "
        "Version/11.0 Mobile/15A356 Safari/604.1 KELMAR;3.1.4";
    std::map<std::string, std::string> received;  // path -> User-Agent
    httplib::Server server;
    server.Get(R"(/(control|content))", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received[request.path] = request.get_header_value("User-Agent");
        }
        changed_.notify_all();
        response.set_content("<html><body>page</body></html>", "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    const ViewId tab("1");
    host_.addContentView(tab);
    host_.setUserAgent(CONTROL, agent);
    host_.setUserAgent(tab, agent);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    host_.loadUrl(CONTROL, base + "/control");
    host_.loadUrl(tab, base + "/content");
    const bool both = waitUntil([&] { return received.size() == 2; });
    server.stop();
    serving.join();
    ASSERT_TRUE(both) << "a view never asked the server";
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string path : {"/control", "/content"}) {
        SCOPED_TRACE(path);
        const std::string& sent = received[path];
        EXPECT_EQ(sent.rfind("Mozilla/5.0 (iPhone; CPU iPhone OS 11_0 like Mac OS X)", 0), 0u) << sent;
        EXPECT_NE(sent.find("KELMAR;3.1.4"), std::string::npos) << sent;
    }
}

// The views' heights as their pages see them, once they are what the
// layout gives the window's current height. Beside the content, a control
// page shorter than its control height takes only its own height and the
// content starts right under it; a large control keeps the whole height.
TEST_F(GtkWebHostTest, TheViewsShareTheWindowsCurrentHeightAsTheDisplayModeSays) {
    struct Row {
        DisplayMode mode;
        int windowHeight;
        int page;  // the control page's height
        int control;
        int content;  // 0: not shown
    };
    const std::vector<Row> rows = {
        {DisplayMode::DEFAULT, 740, 2000, 740, 0},
        {DisplayMode::BROWSER, 740, 2000, 300, 440},
        {DisplayMode::MYVORN, 740, 2000, 420, 320},
        // A resized window: the large control and the content follow it.
        {DisplayMode::MYVORN, 600, 2000, 420, 180},
        // Taller again, as far as the 1280 by 800 screen lets a window be.
        {DisplayMode::BROWSER, 780, 2000, 300, 480},
        {DisplayMode::AUTH, 600, 2000, 600, 0},
        // Short control pages.
        {DisplayMode::BROWSER, 740, 120, 120, 620},
        {DisplayMode::MYVORN, 740, 120, 120, 620},
        {DisplayMode::BROWSER, 740, 360, 300, 440},
        {DisplayMode::MYVORN, 740, 360, 360, 380},
        {DisplayMode::DEFAULT, 740, 120, 740, 0},
    };
    const ViewId tab("1");
    host_.addContentView(tab);
    show(tab, "<html><body>content</body></html>");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.mode.name()) + " " + std::to_string(row.windowHeight) + " " +
                     std::to_string(row.page));
        show(CONTROL, "<html><body style='margin: 0'><div style='height: " + std::to_string(row.page) +
                          "px'>control</div></body></html>");
        host_.runOnUiThreadAndWait([&] { gtk_window_set_default_size(host_.window(), 1100, row.windowHeight); });
        // Laid out for the first height: the window's own height counts.
        WebLayout layout(740);
        layout.apply(row.mode);
        host_.setLayout(layout);
        const std::string expected = std::to_string(row.control) + " " + std::to_string(row.content);
        EXPECT_EQ(heightsOnceThey(tab, expected), expected);
    }
}

// A content view reports its page's title when the page gives one and each
// time a script changes it, so the tab can follow.
TEST_F(GtkWebHostTest, AContentViewReportsEachTitleItsPageTakes) {
    const ViewId tab("1");
    host_.addContentView(tab);
    std::vector<std::string> titles;
    host_.addWebEventListener(tab, WebHost::ON_TITLE, [this, &titles](const ViewId& view, const std::string& title) {
        std::lock_guard<std::mutex> lock(mutex_);
        titles.push_back(view + " " + title);
        changed_.notify_all();
    });
    const auto heard = [&](const std::string& wanted) {
        return waitUntil([&] { return std::find(titles.begin(), titles.end(), wanted) != titles.end(); });
    };
    show(tab, "<html><head><title>First</title></head><body>t</body></html>");
    ASSERT_TRUE(heard("1 First"));
    EXPECT_EQ(host_.getTitle(tab), "First");
    host_.executeScript(tab, "document.title = 'Second'");
    ASSERT_TRUE(heard("1 Second"));
    EXPECT_EQ(host_.getTitle(tab), "Second");
}

TEST_F(GtkWebHostTest, ARemovedContentViewIsGoneWithItsListeners) {
    const ViewId tab("2");
    host_.addContentView(tab);
    std::atomic<int> heard{0};
    host_.addWebEventListener(tab, WebHost::ON_LOAD, [this, &heard](const ViewId&, const std::string&) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++heard;
        changed_.notify_all();
    });
    show(tab, "<html><body>a</body></html>");
    ASSERT_TRUE(waitUntil([&] { return heard.load() == 1; }));
    host_.removeContentView(tab);
    EXPECT_EQ(host_.evaluate(tab, "1"), std::nullopt);  // no such view any more
    host_.loadHtml(tab, "<html><body>b</body></html>");
    show(CONTROL, "<html><body>c</body></html>");  // the UI thread has passed the load
    EXPECT_EQ(heard.load(), 1);
    EXPECT_EQ(host_.currentContentView(), std::nullopt);
}

}  // namespace
}  // namespace vorn
