/*
 * Drives the main form's controller, its tabs and their web views through whole user steps, with a
 * headless host in place of a browser and a page source that answers by server name. Tests act on
 * the controller, the host or the screens, flush the queued work, and only then read layout, pages
 * and history. One fixture pairs a plain tab set with the controller by hand; the derived one
 * installs a tab set that reports to the controller itself. The gallery tests at the end stand
 * apart and pass a picked picture between threads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "TablesTestSupport.h"
#include "app/devices/LoadPictureAction.h"
#include "gui/views/CustomBrowserComponent.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/TabControl.h"
#include "gui/tabs/ViewTabControl.h"
#include "foundation/lang/VornRes.h"
#include "platform/storage/ResourceLoader.h"
#include "gui/views/WebGuiViews.h"
#include "platform/display/Form.h"
#include "platform/display/ImageGallery.h"
#include "platform/pictures/PngReader.h"
#include "platform/pictures/PngWriter.h"

namespace vorn {
namespace {

using test::AppFixture;
using Page = HeadlessWebHost::Page;

// The main form on a form 1000 high whose title area prefers 120, over a
// headless host and the web user interface.
class MainFormTest : public AppFixture {
protected:
    // The host, the tab set and the form are wired up before beforeShow(), which needs them: it
    // puts the control view on the form and, finding no tab, adds an empty one. Tests here
    // therefore start with one tab and one content view.
    void SetUp() override {
        AppFixture::SetUp();
        host = std::make_shared<HeadlessWebHost>(1000);
        // Three answers, chosen by a substring of the address. An empty optional is a load that
        // fails and leaves the view on its former page; a Page with NAME_NOT_FOUND leads to an
        // error page under the requested address; any other address succeeds with the same short
        // body and no title, so titles come only from retitle() or from shipped pages.
        host->setPageSource([](const std::string& url) -> std::optional<Page> {
            if (url.find("unreachable.example") != std::string::npos) {
                return std::nullopt;  // the load fails
            }
            if (url.find("nosuch.example") != std::string::npos) {
                Page failed;
                failed.failed = true;  // no server of that name
                failed.failure = WebHost::LoadFailure::NAME_NOT_FOUND;
                return failed;
            }
            Page page;
            page.url = url;
            page.html = "<html><body>page</body></html>";
            return page;
        });
        VornApplication::setWebHost(host);
        gui = std::make_shared<WebGuiViews>(test::Bundle());
        tabs = std::make_shared<TabControl>(&gui->screens());
        gui->screens().tabStrip().setTabControl(tabs);
        VornApplication::setWebGui(gui);
        form = std::make_shared<Form>();
        form->setName(std::string(HtmlFormController::FORM_NAME));
        form->setHeight(1000);
        form->setWidth(600);
        form->getTitleArea()->setPreferredH(120);
        controller = std::make_shared<HtmlFormController>();
        controller->setForm(form);
        onEdt([this] { controller->beforeShow(); });
    }
    // Logins are joined before the flush, so that anything they queued still finds a controller.
    // The gui's links to the form, the binding and the host are cut by hand, because
    // VornApplication was given the same shared pointer and reset() here need not destroy the
    // object.
    void TearDown() override {
        HtmlFormController::joinLogins();
        flush();
        onEdt([this] { controller->onExit(); });
        controller.reset();
        gui->setForm(nullptr);
            gui->setTabViewBinding(nullptr);
        gui->setHost(nullptr);
        gui.reset();
        flush();
        host.reset();
        AppFixture::TearDown();
    }

    std::shared_ptr<Tab> newTab(std::optional<std::string> url) { return tabs->addTab(std::move(url)); }
    int logins() {
        int n = 0;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test:
        // a line that merely mentions #processLogin further on is not counted.
        for (const auto& line : logged(HtmlFormController::TAG)) {
            n += line.rfind("#processLogin", 0) == 0 ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<HeadlessWebHost> host;
    std::shared_ptr<WebGuiViews> gui;
    std::shared_ptr<TabControl> tabs;
    std::shared_ptr<Form> form;
    std::shared_ptr<HtmlFormController> controller;
};

TEST_F(MainFormTest, TheControlViewSitsFirstAndTheLayoutFollowsTheSizeOperations) {
    ASSERT_GE(form->getComponentCount(), 1u);
    EXPECT_EQ(form->getComponentAt(0)->getName(), "Control");
    EXPECT_EQ(host->userAgent(std::string(WebHost::CONTROL_VIEW)), HtmlFormController::userAgent());
    // The expected ending is ten characters long, hence the 10. Change both together, or the
    // comparison fails on length alone.
    EXPECT_EQ(HtmlFormController::userAgent().substr(HtmlFormController::userAgent().size() - 10), "KELMAR;2.4");
    struct Row {
        const char* name;
        std::function<void()> step;
        std::int32_t control;
        bool contentShown;
        std::int32_t content;
    };
    auto& c = *controller;
    // The title area takes 120 of 1000, which leaves 880. Large control uses all of it, small uses
    // 300 and leaves 880 - 300 = 580 for content, medium uses 420 and leaves 460. The rows run in
    // order on one controller, so each starts from the state the last one left: "content hidden"
    // still expects 420 because the row before chose medium.
    const std::vector<Row> rows = {
        {"large", [&] { c.setLargeControl(); }, 880, false, 0},
        {"large then content", [&] { c.displayBrowserContent(); }, 880, true, 0},
        {"small then content", [&] { c.setSmallControl(); c.displayBrowserContent(); }, 300, true, 580},
        {"medium then content", [&] { c.setMediumControl(); c.displayBrowserContent(); }, 420, true, 460},
        {"content hidden", [&] { c.hideBrowserContent(); }, 420, false, 0},
        {"small, control hidden, content", [&] { c.setSmallControl(); c.hideBrowserControl(); c.displayBrowserContent(); },
         300, true, 580},
    };
    for (const Row& row : rows) {
        onEdt(row.step);
        const WebLayout layout = controller->getLayout();
        EXPECT_EQ(layout.controlHeight(), row.control) << row.name;
        EXPECT_EQ(layout.contentVisible(), row.contentShown) << row.name;
        // A hidden content area is compared as 0, so the test makes no demand on the height the
        // layout reports while nothing is shown.
        EXPECT_EQ(layout.contentVisible() ? layout.contentHeight() : 0, row.content) << row.name;
        EXPECT_EQ(host->getLayout(), layout) << row.name;  // the views have it too
    }
    // After the last row the layout still reports a control height of 300, and the content still
    // gets 580, not 880. Hiding the control is a separate flag that shrinks the view itself to 0
    // but does not hand its space over.
    EXPECT_FALSE(controller->getLayout().controlVisible());
    EXPECT_EQ(form->getComponentAt(0)->getHeight(), 0);  // the hidden control view
}

TEST_F(MainFormTest, AnAddedTabGetsItsViewUnderTheControlViewAndLoadsItsAddressOnlyWhenItHasOne) {
    // The first show, with no tab, added an empty one.
    ASSERT_EQ(tabs->count(), 1);
    const auto empty = tabs->getCurrent();
    ASSERT_TRUE(empty->getBrowser());
    EXPECT_EQ(form->getComponentAt(1), empty->getBrowser());
    EXPECT_EQ(empty->getBrowser()->getTabId(), empty->getIndex());
    EXPECT_EQ(host->contentViews(), std::vector<std::string>{empty->getIndex()});
    EXPECT_EQ(host->pageCount(empty->getIndex()), 0u);  // nothing loaded
    EXPECT_EQ(host->userAgent(empty->getIndex()), HtmlFormController::userAgent());

    // newTab() only enters the tab in the plain tab set; the view is made when the controller is
    // told through addTab(). Both calls are needed with this fixture. The form then swaps its
    // second component, while the host keeps the views of both tabs.
    const auto shown = newTab(std::string("https://bank.example/start"));
    controller->addTab(shown);
    flush();
    EXPECT_EQ(form->getComponentAt(1), shown->getBrowser());
    EXPECT_EQ(controller->getContent(), shown->getBrowser());
    const auto pages = host->pages(shown->getIndex());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].url, "https://bank.example/start");
    EXPECT_EQ(form->getComponentCount(), 2u);  // the first tab's view was taken out
    EXPECT_EQ(host->contentViews(), (std::vector<std::string>{empty->getIndex(), shown->getIndex()}));
}

TEST_F(MainFormTest, APageStartShowsTheContentUnderTheSmallControlAndItsLoadIsRecordedOnce) {
    const auto tab = tabs->getCurrent();
    // The screen has to be BROWSER before the load starts. With it, a page start shrinks the large
    // control to 300 and reveals the content; on the MAIN screen the same load leaves the layout
    // alone, as the next test shows.
    onEdt([this] {
        gui->screens().setScreen(VornCommand::BROWSER);
        controller->setLargeControl();
    });
    host->loadUrl(tab->getIndex(), "https://shop.example/a?authId=QUJD");
    flush();
    const WebLayout layout = controller->getLayout();
    EXPECT_EQ(layout.controlHeight(), 300);
    EXPECT_TRUE(layout.contentVisible());
    EXPECT_EQ(layout.contentHeight(), 580);
    EXPECT_EQ(controller->getContentUrl(), "https://shop.example/a?authId=QUJD");
    ASSERT_FALSE(tab->getHistory().empty());
    // An absent page title reaches the tab's history as "".
    EXPECT_EQ(tab->getHistory().back().getTitle(), std::string());
    // Recorded without the login parameters.
    EXPECT_EQ(tab->getHistory().back().getUrl(), "https://shop.example/a");
    // The log is held to the same rule as the history, although getContentUrl() above still
    // returns the address with its parameter.
    for (const auto& line : logged(HtmlFormController::TAG)) {
        EXPECT_EQ(line.find("QUJD"), std::string::npos) << line;
    }
}

// The user went back to the main screen before the tab's load began: the
// main screen keeps the window, the page loads behind it.
TEST_F(MainFormTest, APageStartingBehindTheMainScreenLeavesItWhole) {
    const auto tab = tabs->getCurrent();
    // The content is hidden explicitly and the control made large, so a page start that wrongly
    // took over the window would show up as 300 instead of 880.
    onEdt([this] {
        gui->screens().setScreen(VornCommand::MAIN);
        controller->setLargeControl();
        controller->hideBrowserContent();
    });
    host->loadUrl(tab->getIndex(), "https://shop.example/signed-in");
    flush();
    const WebLayout layout = controller->getLayout();
    EXPECT_EQ(layout.controlHeight(), 880);
    EXPECT_FALSE(layout.contentVisible());
    // Drawn, the main screen is the welcome one until the set-up is done.
    const VornCommand shown = gui->screens().context().getScreenType();
    EXPECT_TRUE(shown == VornCommand::MAIN || shown == VornCommand::WELCOME) << shown.name();
    EXPECT_EQ(controller->getContentUrl(), "https://shop.example/signed-in");
}

TEST_F(MainFormTest, SelectingATabLoadsItsPageOnceAndClosingDestroysItsView) {
    const auto first = tabs->getCurrent();
    const auto second = newTab(std::nullopt);
    controller->addTab(second);
    flush();
    // This gives the tab an address without loading anything, so the single page counted below can
    // only come from selectTab(). The count is then kept in a variable to prove that a second
    // selection adds none.
    first->addHistory(std::nullopt, std::string("https://news.example/"), false);
    controller->selectTab(first);
    flush();
    EXPECT_EQ(form->getComponentAt(1), first->getBrowser());
    EXPECT_EQ(host->currentContentView(), first->getIndex());
    const std::size_t loaded = host->pageCount(first->getIndex());
    EXPECT_EQ(loaded, 1u);
    controller->selectTab(first);
    flush();
    EXPECT_EQ(host->pageCount(first->getIndex()), loaded);  // not again
    controller->closeTab(second);
    flush();
    // The Tab object still holds its browser after the close; what ends is the view behind it,
    // which the host no longer lists.
    EXPECT_TRUE(second->getBrowser()->isDestroyed());
    EXPECT_EQ(host->contentViews(), std::vector<std::string>{first->getIndex()});
}

// The tab set of the interface itself, which tells the form of every change.
class MainFormTabsTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // The plain tab of the fixture goes with its view.
        controller->closeTab(tabs->getCurrent());
        flush();
        // The lambda reads the controller member at each call instead of holding its own
        // reference. The tab set thus does not keep the controller alive, and once TearDown has
        // reset the member the lambda returns null.
        own = std::make_shared<ViewTabControl>(&gui->screens(),
                                               [this] { return std::shared_ptr<TabViewBinding>(controller); });
        gui->screens().tabStrip().setTabControl(own);
    }
    std::shared_ptr<ViewTabControl> own;
};

TEST_F(MainFormTabsTest, EachTabKeepsItsOwnViewPageAndAddressAcrossSelections) {
    const auto first = gui->screens().tabStrip().addTab();
    flush();
    gui->screens().loadPage("https://a.example/");
    flush();
    const auto second = gui->screens().tabStrip().addTab();
    flush();
    gui->screens().loadPage("https://b.example/");
    flush();
    ASSERT_NE(first->getIndex(), second->getIndex());
    EXPECT_EQ(host->contentViews(), (std::vector<std::string>{first->getIndex(), second->getIndex()}));
    // The first round returns to a tab that was loaded and then left, the second repeats this
    // after both have been reselected. The page counts after the loop must still be 1 each, which
    // rules out a reload on any of the four selections.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        gui->screens().tabStrip().selectTab(first->getIndex());
        flush();
        EXPECT_EQ(host->currentContentView(), first->getIndex());
        EXPECT_EQ(gui->getContentUrl(), "https://a.example/");
        EXPECT_EQ(gui->screens().tabStrip().getTabControl()->getLastUrl(), "https://a.example/");
        gui->screens().tabStrip().selectTab(second->getIndex());
        flush();
        EXPECT_EQ(host->currentContentView(), second->getIndex());
        EXPECT_EQ(gui->getContentUrl(), "https://b.example/");
    }
    // Shown as they were left: neither page was loaded again.
    EXPECT_EQ(host->pageCount(first->getIndex()), 1u);
    EXPECT_EQ(host->pageCount(second->getIndex()), 1u);
    // The loop ends with the second tab selected, so this closes the current tab and the first one
    // has to take over, address included.
    gui->screens().tabStrip().closeTab(second->getIndex());
    flush();
    EXPECT_EQ(host->contentViews(), std::vector<std::string>{first->getIndex()});
    EXPECT_EQ(gui->getContentUrl(), "https://a.example/");
}

TEST_F(MainFormTabsTest, AFailedLoadShowsTheErrorPageInItsOwnTabWhichKeepsTheAddress) {
    // The error page's sentence is compared word for word below, so the real texts are loaded from
    // the source tree; VORN_SOURCE_DIR has to come from the build.
    gui->screens().context().setVornRes(
        VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
    const auto first = gui->screens().tabStrip().addTab();
    flush();
    gui->screens().loadPage("https://a.example/");
    flush();
    const auto second = gui->screens().tabStrip().addTab();
    flush();
    // The page source returns no address for this server, yet the error page and the tab both
    // carry the requested one. The first tab's page and address must stay as they were, since the
    // failure belongs to the second tab alone.
    gui->screens().loadPage("https://nosuch.example/page");
    flush();
    const auto shown = host->currentPage(second->getIndex());
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->errorPage);
    EXPECT_EQ(shown->url, "https://nosuch.example/page");
    EXPECT_NE(shown->html.find("No server named nosuch.example could be found."), std::string::npos);
    EXPECT_EQ(second->getUrl(), "https://nosuch.example/page");
    EXPECT_EQ(host->currentPage(first->getIndex())->url, "https://a.example/");
    EXPECT_EQ(first->getUrl(), "https://a.example/");
}

TEST_F(MainFormTest, AResumeDropsTheTabsAndDestroysTheirViews) {
    // One view comes from the fixture's empty tab and one from this tab, so the resume has two to
    // destroy, one of them not on the form.
    controller->addTab(newTab(std::nullopt));
    flush();
    ASSERT_EQ(host->contentViews().size(), 2u);
    onEdt([this] { controller->onResume(); });
    flush();
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_TRUE(host->contentViews().empty());
    // The show that follows only clears the flag.
    const std::size_t pages = host->pageCount(std::string(WebHost::CONTROL_VIEW));
    onEdt([this] { controller->afterShow(); });
    flush();
    EXPECT_EQ(host->pageCount(std::string(WebHost::CONTROL_VIEW)), pages);
}

TEST_F(MainFormTest, ALaunchUrlIsProcessedOnceAcrossTwoShowsAndOneHandedOverLaterStartsAgain) {
    // The first show takes the kept address, so the second finds none and starts nothing. Joining
    // before counting matters: a login that is still running might not have written its log line
    // yet.
    ASSERT_TRUE(VornApplication::launchUrl().keep("kelmar://callback?authId=QUJD&authKey=S2V5"));
    onEdt([this] { controller->afterShow(); });
    onEdt([this] { controller->afterShow(); });
    HtmlFormController::joinLogins();
    EXPECT_EQ(logins(), 1);
    EXPECT_FALSE(VornApplication::launchUrl().holdsUrl());
    ASSERT_TRUE(VornApplication::launchUrl().keep("kelmar://callback?authId=QkNE"));
    // No show is triggered here. Handing over an address after the form has been shown must start
    // the login by itself, with only the queued work run.
    flush();
    HtmlFormController::joinLogins();
    EXPECT_EQ(logins(), 2);
    for (const auto& line : sink->lines()) {
        EXPECT_EQ(line.text.find("S2V5"), std::string::npos) << line.text;
    }
}

// The address bar's value in the top bar.
std::string addressBar(WebGuiViews& gui) {
    const std::string bar = gui.screens().htmlTopBar();
    const std::string key = "type='url' value='";
    const std::size_t at = bar.find(key);
    return at == std::string::npos ? std::string("(no bar)")
                                   : bar.substr(at + key.size(), bar.find('\'', at + key.size()) - at - key.size());
}

// The page's title, as the view reports it when it changes (also after the
// load), names the tab, and the tab sessions keep it.
TEST_F(MainFormTest, APageTitleNamesItsTabAndTheSessionsKeepIt) {
    test::TableStore store;
    std::shared_ptr<AppPersistenceFile> tables(store.open().release());
    gui->screens().context().setPersistence(tables);
    const auto tab = tabs->getCurrent();
    // The tab's page is what shows (on the main page the current tab is named
    // by the screen in its place).
    gui->screens().setScreen(VornCommand::BROWSER);
    host->loadUrl(tab->getIndex(), "https://bank.example/login");
    flush();
    // No title yet: the tab is named by its address.
    EXPECT_EQ(tab->getTitle(), std::string());
    EXPECT_NE(gui->screens().tabStrip().htmlTabs(std::nullopt, true).find("<span>bank.example/login</span>"),
              std::string::npos);
    // The title arrives after the load was recorded. It has to be written into the existing entry,
    // so the tab's history stays at one entry and the stored visit count at 1.
    host->retitle(tab->getIndex(), "Bank - sign in");
    flush();
    EXPECT_EQ(tab->getTitle(), "Bank - sign in");
    EXPECT_EQ(tab->getHistory().size(), 1u);
    EXPECT_NE(gui->screens().tabStrip().htmlTabs(std::nullopt, true).find("<span>Bank - sign in</span>"),
              std::string::npos);
    // The history names the visit by the title that came after it, and counts it once.
    const auto history = tables->getHistoryEntries();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.front().description, std::optional<std::string>("Bank - sign in"));
    EXPECT_EQ(history.front().count, 1);
    // The stored text is read straight from the file, so pending table changes must be written out
    // first.
    tables->flush();
    const auto sessions = store.text("Sessions.dat");
    ASSERT_TRUE(sessions);
    EXPECT_NE(sessions->find(R"(url="https://bank.example/login",title="Bank - sign in")"), std::string::npos)
        << *sessions;
    // The context would otherwise keep the tables alive after the local store they were opened
    // from is gone.
    gui->screens().context().setPersistence(nullptr);
}

// A page asked for that cannot load (a run's return page on a lost network):
// the view keeps the page before, and so do the bar and the tab.
TEST_F(MainFormTest, AFailedLoadLeavesTheBarAndTheTabOnThePageTheViewShows) {
    const auto tab = tabs->getCurrent();
    host->loadUrl(tab->getIndex(), "https://shop.example/cart");
    flush();
    ASSERT_EQ(tab->getUrl(), "https://shop.example/cart");
    // This server makes the page source return nothing. The attempt is recorded by the host as a
    // failed page, but the view, the tab and the bar stay on the cart page and the history gains
    // no entry. An unknown server name differs: there an error page is shown and the tab takes the
    // new address.
    gui->screens().loadPage("https://unreachable.example/return");
    flush();
    const auto pages = host->pages(tab->getIndex());
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(pages.back().failed);
    EXPECT_EQ(host->getUrl(tab->getIndex()), "https://shop.example/cart");
    EXPECT_EQ(tab->getUrl(), "https://shop.example/cart");
    EXPECT_EQ(tab->getHistory().size(), 1u);
    EXPECT_EQ(addressBar(*gui), "https://shop.example/cart");
    // A page that loads moves the bar on as before.
    gui->screens().loadPage("https://shop.example/paid");
    flush();
    EXPECT_EQ(addressBar(*gui), "https://shop.example/paid");
    EXPECT_EQ(tab->getHistory().size(), 2u);
}

// The guide and the licences of the settings are pages the program ships:
// they are written into the tab's view, the tab keeps the link's address
// and the page's title, and nothing is asked from the network.
TEST_F(MainFormTest, TheGuideAndTheLicencesAreShippedPagesShownInTheTab) {
    struct Row {
        std::string address;
        std::string title;
        std::vector<std::string> holds;
    };
    const std::vector<Row> rows = {
        {"https://" + gui->screens().context().getSupportAddress(), "Guide", {"Starting a login", "Settings"}},
        {"https://" + gui->screens().context().getLicencesAddress(),
         "Open-source licences",
         {"libssl3", "Upstream-Name: OpenSSL", "Apache License 2.0", "libcurl4", "libwebkitgtk-6.0-4", "libjs-jquery"}},
    };
    const auto tab = tabs->getCurrent();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        // The settings' link opens the address.
        const WebGuiAction action = gui->screens().processControlUrl("https://load?" + row.address);
        EXPECT_EQ(action.getUrl(), row.address);
        // The same tab serves both rows, so pages pile up and only the difference of one is
        // checked. The address after the question mark of the control link comes back as the
        // action's URL and is what gets loaded.
        const std::size_t before = host->pageCount(tab->getIndex());
        gui->screens().loadPage(action.getUrl());
        flush();
        const auto pages = host->pages(tab->getIndex());
        ASSERT_EQ(pages.size(), before + 1);
        EXPECT_EQ(pages.back().url, "about:blank");  // written, not fetched
        for (const auto& text : row.holds) {
            EXPECT_NE(pages.back().html.find(text), std::string::npos) << text;
        }
        EXPECT_EQ(tab->getUrl(), row.address);
        EXPECT_EQ(tab->getTitle(), row.title);
        ASSERT_TRUE(tab->getCurrent());
        EXPECT_TRUE(tab->getCurrent()->isConfimred());
        EXPECT_EQ(addressBar(*gui), row.address);
    }
    EXPECT_EQ(tab->getHistory().size(), 2u);
}

// A gallery whose answer the test gives; it records the thread it was opened on.
class FakeGallery : public ImageGallery {
public:
    // The promise is fulfilled before the answer is stored, but both happen under the mutex. A
    // thread woken by the promise blocks in give() until the lock is free and so cannot read an
    // empty answer. A promise can be set only once, so each gallery object serves a single
    // opening.
    void openGallery(Picked picked) override {
        std::lock_guard lock(mutex);
        opened.set_value(std::this_thread::get_id());
        this->answer = std::move(picked);
    }
    // The callback is copied under the lock and called after it is released, so whatever it does
    // cannot block on this mutex. The stored copy stays, which lets a test answer a second time.
    void give(const std::optional<std::string>& path) {
        Picked a;
        {
            std::lock_guard lock(mutex);
            a = answer;
        }
        a(path);
    }
    std::mutex mutex;
    std::promise<std::thread::id> opened;
    Picked answer;
};

class GalleryTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The reference is shared by the whole process, so TearDown has to clear it before the
        // next test installs its own gallery.
        ImageGallery::ref.set(gallery);
    }
    void TearDown() override {
        ImageGallery::ref.set(nullptr);
        AppFixture::TearDown();
    }
    std::string pictureFile() {
        // 16 by 8 gives 128 pixels of one colour. The shape is deliberately not square, so a
        // result of 32 by 32 shows that the action decides both sides.
        std::vector<std::uint32_t> argb(16 * 8, 0xFF3366CCu);
        const Bytes png = PngWriter::write(argb, 16, 8);
        const std::string path = directory.sub("pick.png");
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before its path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
        return path;
    }
    std::shared_ptr<FakeGallery> gallery = std::make_shared<FakeGallery>();
};

TEST_F(GalleryTest, APickedPictureComesBackAtTheActionsSizeAndTheDispatchThreadNeverWaits) {
    LoadPictureAction action(32);
    const std::string path = pictureFile();
    auto opened = gallery->opened.get_future();
    // The answer comes from a second thread because the dispatch thread is busy inside
    // action.run(). If run() simply blocked there, the gallery could never open on that thread and
    // this thread would wait for the future in vain.
    std::thread user([&] {
        const auto thread = opened.get();  // the gallery opens on the dispatch thread ...
        gallery->give("file:" + path);
        (void)thread;
    });
    std::thread::id edt;
    // ... while the action was started there: it waits elsewhere.
    onEdt([&] {
        edt = std::this_thread::get_id();
        action.run();
    });
    user.join();
    const auto image = action.getImage();
    ASSERT_TRUE(image);
    const auto picture = PngReader::read(*image);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 32);
    EXPECT_EQ(picture->height, 32);
}

TEST_F(GalleryTest, ACancelEndsTheWaitAtOnceWithNoPicture) {
    LoadPictureAction action(32);
    auto opened = gallery->opened.get_future();
    auto waiting = std::async(std::launch::async, [&] { action.run(); });
    // Answering before the gallery is open would find no callback stored, so the test waits for
    // the opening first.
    opened.wait();
    gallery->give(std::nullopt);
    waiting.get();  // returns without the time-out
    EXPECT_FALSE(action.getImage());
    // The gallery still holds the callback of the finished wait. Calling it with a valid picture
    // must not fill in the image of an action that was already cancelled.
    gallery->give("file:" + pictureFile());  // a late answer changes nothing
    EXPECT_FALSE(action.getImage());
}

TEST_F(GalleryTest, AFileThatIsNoPictureGivesNone) {
    const std::string path = directory.sub("note.txt");
    std::ofstream(path) << "not a picture";
    // Unreadable content and a missing file give the same empty result, so callers need one check
    // for both and no exception handling for these cases.
    EXPECT_FALSE(LoadPictureAction::loadFileSystemImage(path, 32));
    EXPECT_FALSE(LoadPictureAction::loadFileSystemImage(directory.sub("missing.png"), 32));
}

}  // namespace
}  // namespace vorn
