/*
 * Runs the web interface's binding against a headless host and checks what the host is given:
 * assets, pages, layouts, scripts and reloads. The fixture joins a Binding to a host 1000 high
 * with one content view, "0"; requests go in through the host, and the tests read back its pages
 * and layout. Loading happens on the host's side, so some tests wait for a page count to rise
 * before they read. Further tests cover tab events, address decoding, patterns, named tasks,
 * Bluetooth discovery and the QR code image, which is compared with a second encoding and read
 * back as text.
 */
#include <gtest/gtest.h>

// Has to stand before the first ZXing header: with it text() gives a UTF-8 std::string, which
// decode() can return and compare directly.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/LogCapture.h"
#include "FakeTables.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/pages/QRGenerator.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/TabViewBinding.h"
#include "gui/views/WebGuiViews.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/pictures/PngReader.h"
#include "platform/storage/ResourceLoader.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

const WebHost::ViewId kControl(WebHost::CONTROL_VIEW);

// The binding with the resources of a test: each asset's text is its name.
class Binding : public WebGuiViews {
public:
    explicit Binding(const ResourceLoader& resources) : WebGuiViews(resources) {
        screens().context().setPersistence(std::make_shared<test::FakeTables>());
        auto prefs = std::make_shared<Prefs>();
        prefs->setSetup(2);
        setPrefsRecord(prefs);
    }
    // Lets go of the host while the object is still whole; the host is shared and its thread could
    // otherwise call into a binding half destroyed.
    ~Binding() override { close(); }
};

std::shared_ptr<MemoryResourceLoader> namedAssets(const std::vector<std::string>& skip = {}) {
    auto loader = std::make_shared<MemoryResourceLoader>();
    for (const auto& name : WebGuiViews::assetNames()) {
        if (std::find(skip.begin(), skip.end(), name) == skip.end()) {
            // The brackets keep the parts apart where assets are joined:
            // "[/style.css][/style2.css]" shows both the order and the borders.
            loader->put(name, "[" + name + "]");
        }
    }
    return loader;
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class BindingTest : public ::testing::Test {
protected:
    BindingTest() : resources(namedAssets()), gui(*resources), host(std::make_shared<HeadlessWebHost>(1000)) {
        gui.setHost(host);
        host->addContentView("0");
    }
    // Declared before gui, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the loader outlives the binding.
    std::shared_ptr<MemoryResourceLoader> resources;
    Binding gui;
    std::shared_ptr<HeadlessWebHost> host;
};

// What the main form's binding hears of the tab set.
class RecordingTabViews : public TabViewBinding {
public:
    void addTab(const std::shared_ptr<Tab>& tab) override { heard.push_back("add " + tab->getIndex()); }
    void selectTab(const std::shared_ptr<Tab>& tab) override { heard.push_back("select " + tab->getIndex()); }
    void closeTab(const std::shared_ptr<Tab>& tab) override { heard.push_back("close " + tab->getIndex()); }
    std::vector<std::string> heard;
};

// The interface's own tab set tells the views' binding of every change, so
// each tab gets, shows and loses a view of its own (a plain set told nobody,
// and every tab showed the one view).
TEST_F(BindingTest, TheInterfacesTabSetTellsTheViewsBindingOfEveryChange) {
    auto binding = std::make_shared<RecordingTabViews>();
    gui.setTabViewBinding(binding);
    const auto first = gui.screens().tabStrip().addTab();
    const auto second = gui.screens().tabStrip().addTab();
    gui.screens().tabStrip().selectTab(first->getIndex());
    gui.screens().tabStrip().closeTab(second->getIndex());
    // A shadow tab is announced as a plain add like the others, and it gets the number 3 although
    // tab 2 has been closed: numbers are not used again.
    const auto shadow = gui.screens().tabStrip().addShadowTab("https://later.example/");
    EXPECT_TRUE(shadow->isShadow());
    // Adding a tab does not select it: the only "select" comes from the explicit call.
    EXPECT_EQ(binding->heard, (std::vector<std::string>{"add 1", "add 2", "select 1", "close 2", "add 3"}));
    gui.setTabViewBinding(nullptr);
}

TEST_F(BindingTest, TheThirteenAssetsAreServedUnderTheirNamesWithTheirTypes) {
    struct Row {
        const char* asked;
        const char* mime;
        std::string body;
    };
    // Eleven names cover thirteen assets, because style.css joins three sheets in a fixed order.
    // The names asked for are those a page uses, such as bcg-home.jpg for the asset
    // /bcg_home_0.jpg.
    const std::vector<Row> rows = {
        {"style.css", "text/css", "[/style.css][/style2.css][/style_ios.css]"},
        {"jquery.js", "text/javascript", "[/jquery.js]"},
        {"vorn.js", "text/javascript", "[/vorn.js]"},
        {"poppins_medium.ttf", "font/ttf", "[/poppins_medium.ttf]"},
        {"poppins_semibold.ttf", "font/ttf", "[/poppins_semibold.ttf]"},
        {"poppins_bold.ttf", "font/ttf", "[/poppins_bold.ttf]"},
        {"poppins_italic.ttf", "font/ttf", "[/poppins_italic.ttf]"},
        {"bcg-home.jpg", "image/jpeg", "[/bcg_home_0.jpg]"},
        {"bcg-home-in.jpg", "image/jpeg", "[/bcg_home_in.jpg]"},
        {"bcg-home-2.png", "image/png", "[/bcg_home_2.png]"},
        {"sprite.svg", "image/svg+xml", "[/sprite.svg]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.asked);
        const auto answer = host->request(kControl, "vorndirective://vorndirective/" + std::string(row.asked));
        EXPECT_FALSE(answer.refused);
        EXPECT_EQ(answer.mimeType, row.mime);
        EXPECT_EQ(text(answer.body), row.body);
        EXPECT_FALSE(answer.noStore);
    }
}

TEST_F(BindingTest, AMissingFontOrImageKeepsTheOthersInTheirPlaces) {
    // One font, one image and one sheet are left out, so each kind shows what a gap does.
    const auto partial = namedAssets({"/poppins_medium.ttf", "/bcg_home_in.jpg", "/style2.css"});
    Binding other(*partial);
    // A missing font or image leaves an empty place, so index 1 is still the semibold font. Were
    // the gap closed, each later index would give the wrong file. The sheets have no index and are
    // simply joined without the missing one.
    EXPECT_TRUE(other.screens().context().assets().getFileFont(0).empty());
    EXPECT_EQ(text(other.screens().context().assets().getFileFont(1)), "[/poppins_semibold.ttf]");
    EXPECT_EQ(text(other.screens().context().assets().getFileImg(0)), "[/bcg_home_0.jpg]");
    EXPECT_TRUE(other.screens().context().assets().getFileImg(1).empty());
    EXPECT_EQ(text(other.screens().context().assets().getFileImg(2)), "[/bcg_home_2.png]");
    EXPECT_EQ(other.screens().context().assets().getFileCss(), "[/style.css][/style_ios.css]");
}

TEST_F(BindingTest, ARefreshLoadsExactlyTheControlPageAndTheSchemeAnswersTheScreen) {
    gui.refreshResources();
    // The page is loaded on the host's side, so the test waits until the count has passed 0 before
    // it reads the list.
    host->waitForPageAfter(kControl, 0);
    const auto pages = host->pages(kControl);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].url, "vorndirective://vorndirective");
    EXPECT_EQ(pages[0].mimeType, "text/html");
    EXPECT_NE(pages[0].html.find("<link rel='stylesheet' href='style.css'>"), std::string::npos);
    // The page only links the stylesheet; its text has to come through a request of its own.
    EXPECT_EQ(pages[0].html.find("[/style.css]"), std::string::npos);
}

// The host's thread calls the binding for every scheme request and
// navigation: once the binding has handed the host on, or closed before it
// goes, the host must not reach it any more.
TEST_F(BindingTest, AHostHandedOnOrClosedNoLongerReachesTheBinding) {
    const std::string asset = "vorndirective://vorndirective/style.css";
    // True only if the control view gets the asset with its full text, so both a refusal and a
    // wrong body count as not served.
    const auto served = [&](HeadlessWebHost& view) {
        const auto answer = view.request(kControl, asset);
        return !answer.refused && text(answer.body) == "[/style.css][/style2.css][/style_ios.css]";
    };
    // Without this first success the refusals below would prove nothing.
    ASSERT_TRUE(served(*host));
    const auto other = std::make_shared<HeadlessWebHost>(1000);
    gui.setHost(other);
    // The old host is cut off as soon as the new one is set, although this test still holds it.
    EXPECT_FALSE(served(*host));
    EXPECT_TRUE(served(*other));
    gui.close();
    EXPECT_FALSE(served(*other));
    EXPECT_EQ(gui.getHost(), nullptr);
    gui.close();  // a second close does nothing
}

TEST_F(BindingTest, AContentViewIsRefusedTheScheme) {
    host->loadUrl("0", "vorndirective://vorndirective");
    // The content view's decision stops it, or the scheme refuses it: no page.
    for (const auto& page : host->pages("0")) {
        EXPECT_TRUE(page.failed);
    }
    EXPECT_EQ(host->getUrl("0"), std::nullopt);
    // The same asset that the control view is given: the refusal depends on the view that asks.
    EXPECT_TRUE(host->request("0", "vorndirective://vorndirective/style.css").refused);
}

TEST_F(BindingTest, TheLayoutFollowsEachDisplayMode) {
    struct Row {
        DisplayMode mode;
        std::int32_t control;
        std::int32_t content;
    };
    // Both heights add up to the host's 1000: 300 + 700 and 420 + 580, while the last two modes
    // give the control view everything.
    for (const Row& row : std::vector<Row>{{DisplayMode::BROWSER, 300, 700},
                                           {DisplayMode::MYVORN, 420, 580},
                                           {DisplayMode::AUTH, 1000, 0},
                                           {DisplayMode::DEFAULT, 1000, 0}}) {
        SCOPED_TRACE(row.mode.name());
        gui.screens().context().setDisplayMode(gui, row.mode);
        EXPECT_EQ(gui.screens().context().getDisplayMode(), row.mode);
        EXPECT_EQ(host->getLayout().controlHeight(), row.control);
        EXPECT_EQ(host->getLayout().shownContentHeight(), row.content);
    }
    // Put back to BROWSER first, because the loop ends on DEFAULT, where the height is 1000
    // already and hiding would show no change.
    gui.screens().context().setDisplayMode(gui, DisplayMode::BROWSER);
    gui.screens().context().hideBrowser(gui);
    EXPECT_EQ(host->getLayout().controlHeight(), 1000);
    EXPECT_EQ(gui.screens().context().getDisplayMode(), DisplayMode::DEFAULT);
    // The binding alone only shows a mode; the screens keep theirs.
    gui.setDisplayMode(DisplayMode::BROWSER);
    EXPECT_EQ(host->getLayout().controlHeight(), 300);
    EXPECT_EQ(gui.screens().context().getDisplayMode(), DisplayMode::DEFAULT);
    gui.hideBrowser();
    EXPECT_EQ(host->getLayout().controlHeight(), 1000);
}

TEST_F(BindingTest, OnlyAnAddressThatBeginsEncodedIsDecodedBeforeItLoads) {
    struct Row {
        const char* given;
        const char* loaded;
    };
    // An address is decoded only if it begins with http%3A%2F%2F or https%3A%2F%2F in small
    // letters. One that begins plainly keeps its escapes: decoding the inner %26y%3D2 would turn
    // part of the next address into a parameter of the outer one. In the last row %FF is a byte
    // UTF-8 never holds, and the whole address stays as given.
    const std::vector<Row> rows = {
        {"https%3A%2F%2Fbank.example%2Fa%3Fb%3D1", "https://bank.example/a?b=1"},
        {"http%3A%2F%2Fplain.example%2F", "http://plain.example/"},
        {"https://site.example/a%20b", "https://site.example/a%20b"},
        {"https://site.example/?next=https%3A%2F%2Fother.example%2F%3Fx%3D1%26y%3D2",
         "https://site.example/?next=https%3A%2F%2Fother.example%2F%3Fx%3D1%26y%3D2"},
        {"HTTPS%3A%2F%2Fupper.example", "HTTPS%3A%2F%2Fupper.example"},
        {"https%3A%2F%2Fbad%FF.example", "https%3A%2F%2Fbad%FF.example"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(ContentAddresses::contentAddress(row.given), row.loaded);
    }
    // The same rule is checked once more through loadPage(), with one address that is decoded and
    // one that is not.
    gui.screens().loadPage("https%3A%2F%2Fbank.example%2F");
    gui.screens().loadPage("https://site.example/a%20b");
    const auto pages = host->pages("0");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].url, "https://bank.example/");
    EXPECT_EQ(pages[1].url, "https://site.example/a%20b");
    // Loading a page also moves the interface to the browser screen and its split layout.
    EXPECT_EQ(gui.screens().context().getScreenType(), VornCommand::BROWSER);
    EXPECT_EQ(host->getLayout().controlHeight(), 300);
    EXPECT_EQ(gui.getContentUrl(), "https://site.example/a%20b");
}

TEST_F(BindingTest, APageThatFailsTheConnectionTestShowsThePageNotFound) {
    // The real texts are needed here, because the test looks for a sentence in the page shown.
    gui.screens().context().setVornRes(
        VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
    // Takes the place of a real connection: an address fails if it contains "down".
    gui.setConnectionTest([](const std::string& url) { return url.find("down") == std::string::npos; });
    // Read before the load, so the control page that follows can't be missed however early it
    // comes.
    const std::size_t before = host->pageCount(kControl);
    gui.screens().loadPage("https://down.example/");
    const auto page = host->currentPage("0");
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->html, gui.pageNotFoundHtml());
    // In the interface's language.
    EXPECT_NE(page->html.find("This site is not available"), std::string::npos);
    EXPECT_EQ(gui.screens().context().getDisplayMode(), DisplayMode::BROWSER);
    EXPECT_GT(host->waitForPageAfter(kControl, before), before);  // the control view is shown again
}

TEST_F(BindingTest, ContentOperationsReachTheCurrentContentView) {
    // Set before the load, since the certificate read at the end belongs to the page that this
    // source supplies.
    host->setPageSource([](const std::string&) -> std::optional<HeadlessWebHost::Page> {
        HeadlessWebHost::Page page;
        page.certificate = Bytes{0x30, 0x03, 0x02, 0x01, 0x01};
        return page;
    });
    gui.screens().loadPage("https://bank.example/");
    gui.executeSrcipt("document.title");
    gui.browserReload();
    EXPECT_EQ(host->scripts("0"), std::vector<std::string>{"document.title"});
    EXPECT_EQ(host->reloads("0"), 1);
    // The single reload also cleared the cache once.
    EXPECT_EQ(host->cacheClears(), 1);
    EXPECT_EQ(gui.getBrowserCertificate(), (Bytes{0x30, 0x03, 0x02, 0x01, 0x01}));
}

TEST(BindingWithoutHostTest, ViewOperationsLogAndChangeNothing) {
    test::LogCapture log;
    const auto resources = namedAssets();
    {
        // Lives in a block of its own, so that closing without a host is run as well before the
        // log is read.
        Binding gui(*resources);
        gui.refreshResources();
        gui.screens().loadPage("https://bank.example/");
        // The page asked for a line earlier is not remembered: without a host there is no content
        // view to hold an address.
        EXPECT_EQ(gui.getContentUrl(), std::nullopt);
        EXPECT_EQ(gui.getBrowserCertificate(), std::nullopt);
    }
    EXPECT_TRUE(log.mentions(".refreshResources"));
}

TEST_F(BindingTest, PatternsMatchAnywhereAndARefusedPatternIsFalse) {
    struct Row {
        std::string pattern;
        std::string text;
        bool match;
    };
    // A pattern need not cover the whole text: "a+" is found inside "xxaay", and the anchors in
    // the next row rule that out. "(" is no valid pattern and gives false rather than an
    // exception. The last row has no b to find, and its nested repeats over 5000 letters can cost
    // a backtracking matcher enormous time, so false is the answer there too.
    const std::vector<Row> rows = {
        {"a+", "xxaay", true},
        {"^a+$", "xxaay", false},
        {"[0-9]{4}", "pin 12345", true},
        {"(", "(", false},
        {"(a*)*b", std::string(5000, 'a'), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(gui.screens().checkRegex(row.pattern, row.text), row.match);
    }
}

TEST_F(BindingTest, TasksRunOnThreadsNamedInOrder) {
    std::mutex mutex;
    std::vector<std::string> names;
    std::atomic<int> done{0};
    for (int i = 0; i < 3; ++i) {
        // The tasks use the locals by reference, which holds because shutdown() is called before
        // any of them goes out of scope.
        gui.invokeLater([&] {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            std::lock_guard lock(mutex);
            names.emplace_back(name);
            ++done;
        });
    }
    // Waits for the three tasks, so the names can then be read without the lock.
    gui.screens().context().shutdown();
    // The threads may finish in any order, so only the set of names is compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Thread 0", "Thread 1", "Thread 2"}));
}

// A discovery that reports what the test hands it, until stopped.
class ScriptedDiscovery : public BluetoothDiscovery {
public:
    void run(Report report) override {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Sleeps until there is a batch or a stop. The condition is checked under the lock, so
            // a wake-up sent before the wait is not lost.
            wake_.wait(lock, [&] { return stopped_ || !pending_.empty(); });
            // A stop wins over batches still waiting, which are then never reported.
            if (stopped_) {
                return;
            }
            auto batch = std::move(pending_.front());
            pending_.erase(pending_.begin());
            // The report runs without the lock, so whatever it calls may use stop() or stopped()
            // without blocking on this object.
            lock.unlock();
            report(batch);
            lock.lock();
            // Counted only after the report has returned: hand() relies on this to mean that the
            // receiver has the batch.
            ++reported_;
            wake_.notify_all();
        }
    }
    void stop() override {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // Wakes both sides, since run() and a waiting hand() share the one condition variable.
        wake_.notify_all();
    }
    // Gives a batch to run() and returns once it has been reported, so a test can check the result
    // straight away. It blocks until run() is active on another thread or the discovery is
    // stopped.
    void hand(std::vector<std::shared_ptr<DeviceInfo>> batch) {
        std::unique_lock lock(mutex_);
        pending_.push_back(std::move(batch));
        // The count at which this batch is done: 0 + 1 for the first call, and 1 + 1 for a second
        // one made after the first has returned.
        const int target = reported_ + static_cast<int>(pending_.size());
        wake_.notify_all();
        wake_.wait(lock, [&] { return stopped_ || reported_ >= target; });
    }
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::vector<std::shared_ptr<DeviceInfo>>> pending_;
    int reported_ = 0;
    bool stopped_ = false;
};

std::shared_ptr<DeviceInfo> device(const std::string& name) {
    return std::make_shared<DeviceInfo>(name, Bytes{1, 2}, std::nullopt, 0);
}

TEST_F(BindingTest, BluetoothReportsGatherInOrderAndASecondStartStopsTheFirst) {
    std::vector<std::shared_ptr<ScriptedDiscovery>> made;
    gui.setBluetoothDiscovery([&] {
        // The test keeps its own share of each discovery, so it can still ask the first one
        // whether it was stopped after the second has taken its place.
        made.push_back(std::make_shared<ScriptedDiscovery>());
        return made.back();
    });
    gui.initBtListening();
    made[0]->hand({device("a"), device("b")});
    made[0]->hand({device("c"), device("d")});
    auto copy = gui.getBtList();
    // No wait is needed, because hand() returned after each report: two batches of two make 4, and
    // index 3 is the last device of the second batch.
    ASSERT_EQ(copy.size(), 4u);
    EXPECT_EQ(copy[3]->getName(), "d");
    copy.clear();
    EXPECT_EQ(gui.getBtList().size(), 4u);  // a copy, not the list
    gui.initBtListening();
    EXPECT_TRUE(made[0]->stopped());
    EXPECT_FALSE(made[1]->stopped());
    gui.destroyBtListening();
    EXPECT_TRUE(made[1]->stopped());
    // Ending the search also empties the list, so no devices of an earlier search are left.
    EXPECT_TRUE(gui.getBtList().empty());
    gui.destroyBtListening();  // nothing to stop
}

// ---- QR codes

ZXing::BitMatrix modules(const std::string& content) {
    // A size of 0 by 0 asks for the smallest matrix, one cell for each module with the quiet zone
    // included, so the test can do the scaling itself.
    return ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
        .setEncoding(ZXing::CharacterSet::UTF8)
        .setEccLevel(0)
        .setMargin(QRGenerator::QUIET_ZONE)
        .encode(content, 0, 0);
}

std::string decode(const Bytes& png) {
    const auto picture = PngReader::read(png);
    EXPECT_TRUE(picture.has_value());
    // Checked again because EXPECT does not leave the function, and ASSERT can't be used in one
    // that returns a value.
    if (!picture) {
        return std::string();
    }
    std::vector<std::uint8_t> lum(picture->argb.size());
    for (std::size_t i = 0; i < lum.size(); ++i) {
        // The lowest byte is the blue channel. It can serve as brightness because the pixels are
        // pure black or pure white, with all channels equal.
        lum[i] = static_cast<std::uint8_t>(picture->argb[i] & 0xFF);
    }
    // The image view only points into lum, which therefore has to live through the call.
    const auto result = ZXing::ReadBarcode({lum.data(), picture->width, picture->height, ZXing::ImageFormat::Lum},
                                           ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return result.isValid() ? result.text() : std::string("<no code>");
}

TEST(QRGeneratorTest, PixelsAreTheWritersModulesRowByRowInsideAWhiteQuietZone) {
    const std::string content = "kelmar://callback?x=1";
    QRGenerator generator;
    generator.generate(content, 400);
    ASSERT_EQ(generator.getWidth(), 400);
    ASSERT_EQ(generator.getHeight(), 400);
    const auto& pixels = *generator.getRgb();
    ASSERT_EQ(pixels.size(), 160000u);
    const auto matrix = modules(content);
    const int n = matrix.width();
    // Whole pixels for each module, with the rest shared out as a border: if n were 33, the scale
    // would be 12, the code 396 wide and the pad 2.
    const int scale = 400 / n;
    const int pad = (400 - n * scale) / 2;
    int dark = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * 400 + static_cast<std::size_t>(x)];
            // Tested before the matrix is read, so pixels in the border never lead to a module
            // outside it.
            const bool inside = x >= pad && y >= pad && x < pad + n * scale && y < pad + n * scale;
            const bool expected = inside && matrix.get((x - pad) / scale, (y - pad) / scale);
            ASSERT_EQ(pixel, expected ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
            dark += expected ? 1 : 0;
            // The four outermost modules on each side, and the border around them. They are
            // checked apart from the matrix, so the two encodings can't agree on a missing margin.
            const bool quiet = x < pad + 4 * scale || y < pad + 4 * scale || x >= pad + (n - 4) * scale ||
                               y >= pad + (n - 4) * scale;
            if (quiet) {
                ASSERT_EQ(pixel, 0xFFFFFFFFu);
            }
        }
    }
    EXPECT_GT(dark, 0);
    // Not symmetric about the diagonal: a transposed image would fail above.
    bool asymmetric = false;
    // Looks for one module that differs from its mirror across the diagonal; the search stops
    // after the row where it is found.
    for (int y = 0; y < n && !asymmetric; ++y) {
        for (int x = 0; x < n; ++x) {
            asymmetric = asymmetric || matrix.get(x, y) != matrix.get(y, x);
        }
    }
    EXPECT_TRUE(asymmetric);
}

TEST(QRGeneratorTest, APngOfTheCodeReadsBackAsTheText) {
    std::string launch = "kelmar://callback?return=";
    // Goes past the limit and is then cut: 25 characters plus nine times 32 make 313, and the
    // resize leaves exactly 300.
    while (launch.size() < 300) {
        launch += "https%3A%2F%2Fservice.example%2F";
    }
    launch.resize(300);
    // The second text has letters outside ASCII, so it comes back whole only if writing and
    // reading both use UTF-8.
    for (const std::string& content : {launch, std::string("Přihlášení – ověřte kód ✓ ŽĽŤ")}) {
        SCOPED_TRACE(content);
        Binding gui(*namedAssets());
        const auto png = CodeScreens::generateQRCode(content);
        ASSERT_TRUE(png.has_value());
        const auto picture = PngReader::read(*png);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, 400);
        EXPECT_EQ(picture->height, 400);
        // The full way round: text to modules, to PNG, to pixels and back to text.
        EXPECT_EQ(decode(*png), content);
    }
}

TEST(QRGeneratorTest, AnEmptyTextIsRefusedAndATooLongOneKeepsTheEarlierImage) {
    QRGenerator generator;
    EXPECT_THROW(generator.generate("", 400), IllegalArgumentException);
    generator.generate("first", 100);
    const auto earlier = generator.getRgb();
    // 8000 letters are more than the largest QR code can hold. No exception comes out, and the
    // size stays at 100 although 400 was asked for, so width and pixels still belong together.
    generator.generate(std::string(8000, 'x'), 400);
    EXPECT_EQ(generator.getWidth(), 100);
    EXPECT_EQ(generator.getRgb(), earlier);
    Binding gui(*namedAssets());
    // The empty text that makes the generator throw comes back from this call as an empty
    // optional.
    EXPECT_EQ(CodeScreens::generateQRCode(""), std::nullopt);
}

}  // namespace
}  // namespace vorn
