#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../platform/Latch.h"
#include "AppFixture.h"
#include "RefPeerProtocolSide.h"
#include "RefServer.h"
#include "ScriptedUser.h"
#include "core/records/BrowserControlSet.h"
#include "core/run/VornCore.h"
#include "core/VornCoreChars.h"
#include "core/run/VornCoreEngine.h"
#include "core/VornCoreMath.h"
#include "env/VornCorePublic.h"
#include "env/VornCoreStore.h"
#include "env/VornUserWorkflowDevice.h"
#include "foundation/bytes/SecretText.h"
#include "foundation/text/Base64.h"
#include "foundation/text/UriHelper.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"
#include "platform/devices/ConnectionManager.h"
#include "platform/devices/HeadlessConnectionManager.h"
#include "platform/interfaces/IQRNativeCalls.h"
#include "platform/interfaces/NativeLookup.h"
#include "platform/display/PeerComponent.h"
#include "platform/run/SleepInterrupt.h"
#include "platform/run/Sleeper.h"
#include "transport/LoginProcessor.h"
#include "transport/TransportSettings.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Page = HeadlessWebHost::Page;

// The bound of every wait of these runs on the real clock (an exchange, the
// user's waits for the login): the run's own deadline, which a machine with
// every core busy does not reach; a run that hangs fails at the bound.
constexpr std::chrono::milliseconds RUN_BOUND{VornCore::DEFAULT_RUN_DEADLINE_MILLIS};

// The key's spellings: Base64 without its padding, its URL-safe form and
// its form escaped in a URL.
std::vector<std::string> keySpellings(const Bytes& key) {
    std::string plain = Base64::encode(key);
    while (!plain.empty() && plain.back() == '=') {
        plain.pop_back();
    }
    std::string urlSafe;
    std::string escaped;
    for (const char c : plain) {
        urlSafe += c == '+' ? '-' : c == '/' ? '_' : c;
        escaped += c == '+' ? std::string("%2B") : c == '/' ? std::string("%2F") : std::string(1, c);
    }
    return {plain, urlSafe, escaped};
}

// A scanner that reads the code it was given at the second look (or ends
// with another status there).
class FakeScanner : public IQRNativeCalls {
public:
    explicit FakeScanner(std::string text, std::int32_t ending = DECODED, bool camera = true)
        : text_(std::move(text)), ending_(ending), camera_(camera) {}
    bool showsPreview() override { return camera_; }
    // The view may come after the code was read (it is made on the dispatch
    // thread): it leaves the status alone.
    std::shared_ptr<PeerComponent> initView(std::int32_t, std::int32_t) override {
        return std::make_shared<PeerComponent>(7);
    }
    void destroy() override {}
    bool isSupported() override { return true; }
    std::int32_t getStatus() override {
        if (status_ == SCANNING && ++looks_ >= 2) {
            status_ = ending_;
        }
        return status_;
    }
    std::optional<std::string> getResult() override {
        return status_ == DECODED ? std::optional<std::string>(text_) : std::nullopt;
    }

private:
    std::string text_;
    std::int32_t ending_;
    bool camera_;
    // Scanning from the start: the polls on the recording sleeper need not
    // wait for the view to be made on the dispatch thread.
    std::atomic<std::int32_t> status_{SCANNING};
    std::atomic<int> looks_{0};
};

// The whole application over a headless host, its identity store on a
// temporary directory, the reference server with the peer on loopback, a
// scripted user who confirms what the screens ask.
class AppRunTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        server.start();
        caFile = directory.sub("ca.pem");
        std::ofstream(caFile, std::ios::trunc) << server.certificates().authorityPem();
        TransportSettings settings;
        settings.caFile = caFile;
        settings.postTimeoutMillis = RUN_BOUND.count();
        settings.probeTimeoutMillis = RUN_BOUND.count();
        settings.pingTimeoutMillis = RUN_BOUND.count();
        TransportSettings::ref.set(std::make_shared<const TransportSettings>(settings));
        ConnectionManager::ref.set(std::make_shared<HeadlessConnectionManager>());
        VornCoreMath::sleeper.set(sleeper);
        VornCorePublic::sleeper.set(sleeper);
        host = std::make_shared<HeadlessWebHost>(1000);
        host->setPageSource([](const std::string& url) -> std::optional<Page> {
            Page page;
            page.url = url;
            page.html = "<html><head><title>Service</title></head><body>back</body></html>";
            page.title = "Service";
            return page;
        });
        VornApplication::setWebHost(host);
        user = std::make_unique<test::ScriptedUser>(*host, 1s);
        peer->peer().setup().nameReplicaFactorReference();
    }
    // init and start; the splash thread to its end.
    void launch() {
        app = std::make_unique<VornApplication>();
        onEdt([this] { app->init(nullptr); });
        onEdt([this] { app->start(); });
        display->joinThreads();
        flush();
    }
    void launchToMainForm() {
        launch();
        ASSERT_EQ(display->getCurrentFormName(), "HtmlForm");
        VornApplication::getPrefs()->setSetup(2);
        VornApplication::getPrefs()->setSecurityLevel(2);
    }
    void TearDown() override {
        // A test that failed early may leave logins running: without their
        // server they end, once their questions are answered, and are joined.
        server.stop();
        confirmUntilLoginsEnd();
        display->joinThreads();
        flush();
        if (const auto gui = VornApplication::getWebGui()) {
            gui->close();
        }
        MainController::clearInstance();
        flush();
        app.reset();
        user.reset();
        VornCoreRunEngine::ref.set(nullptr);
        VornCoreMath::sleeper.set(nullptr);
        VornCorePublic::sleeper.set(nullptr);
        ConnectionManager::ref.set(nullptr);
        TransportSettings::ref.set(nullptr);
        ExceptionListener::setImpl(nullptr);
        LoginProcessor::setVornStatus(true);
        server.stop();
        AppFixture::TearDown();
        host.reset();
    }

    // Scans the code and answers every question with "ok" until the login has ended.
    void scanAndConfirm(const std::string& code) {
        NativeLookup::registerInterface(IQRNativeCalls::NAME,
                                        [code] { return std::make_shared<FakeScanner>(code); });
        confirmUntilTheEnd([] { VornApplication::getWebGui()->screens().codes().startScan(); });
    }
    // The user types a code's text into the settings' entry for it.
    void typeCode(const std::string& text) {
        user->mark();
        user->tapUrl("http://vorndirective?command=ENTER_CODE");
        ASSERT_TRUE(user->waitForId("vorn-text-input"));
        user->sendText(text);
    }
    // Starts a login and answers every question with "ok" until it has ended.
    void confirmUntilTheEnd(const std::function<void()>& start) {
        const std::string ok = VornApplication::getVornRes()->get_ok().value_or("OK");
        const std::size_t before = logins();
        start();
        const auto deadline = std::chrono::steady_clock::now() + RUN_BOUND;
        while (logins() == before && std::chrono::steady_clock::now() < deadline) {
            flush();
        }
        confirmUntilLoginsEnd();
    }
    // Answers every question with "ok" until no login runs.
    void confirmUntilLoginsEnd() {
        confirmUntil([] { return HtmlFormController::runningLogins() == 0; });
        HtmlFormController::joinLogins();
        flush();
    }
    // Answers every question with "ok" until `done`, at most RUN_BOUND.
    void confirmUntil(const std::function<bool()>& done) {
        if (done()) {
            return;  // nothing to answer, also where the program never started
        }
        const std::string ok = VornApplication::getVornRes()->get_ok().value_or("OK");
        const auto deadline = std::chrono::steady_clock::now() + RUN_BOUND;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            const bool asked = user->waitFor([&](const test::PageDom& page) {
                for (const auto* a : page.byTag("a")) {
                    if (a->text == ok) {
                        return true;
                    }
                }
                return done();
            });
            if (!asked || done()) {
                continue;  // nothing asked yet: look again while the login runs
            }
            user->tapText(ok);
        }
    }
    std::size_t logins() {
        std::size_t n = 0;
        for (const auto& line : logged(HtmlFormController::TAG)) {
            n += line.rfind("#processLogin", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    // Every stored file's bytes, joined.
    std::string storedBytes() {
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.path())) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                all += bytes.str();
            }
        }
        return all;
    }

    std::shared_ptr<RefPeerProtocolSide> peer = std::make_shared<RefPeerProtocolSide>();
    RefServer server{RefServerOptions{}, peer};
    std::string caFile;
    std::shared_ptr<HeadlessWebHost> host;
    std::unique_ptr<test::ScriptedUser> user;
    std::unique_ptr<VornApplication> app;
};

TEST_F(AppRunTest, AScannedLaunchRunsToItsEndAndItsReturnUrlShowsWithoutTheKeyEverStored) {
    launchToMainForm();
    const auto launch = server.newLaunch(RefProtocolSide::Run::INIT, true);
    scanAndConfirm(launch.callback);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    const auto key = server.expectedAuthKey();
    ASSERT_TRUE(key);
    // The return URL reached the current tab's content view.
    const auto view = host->currentContentView();
    ASSERT_TRUE(key);
    ASSERT_TRUE(view);
    bool returned = false;
    for (const auto& page : host->pages(*view)) {
        // The page the run returns to carries the key: the checks below mean something.
        returned = returned || (page.url.rfind("https://peer.example/", 0) == 0 &&
                                page.url.find(keySpellings(*key)[2]) != std::string::npos);
    }
    EXPECT_TRUE(returned);
    // The run's history record, the first one.
    const auto tables = VornApplication::getVornPersistence();
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->getProviderHistoryLastId(), 0);
    tables->flush();
    // The key: in no log line and no stored file, in any of its spellings.
    const std::string stored = storedBytes();
    bool identityFile = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.path())) {
        identityFile = identityFile || entry.path().filename().string().find("KELMAR-VORN") != std::string::npos;
    }
    EXPECT_TRUE(identityFile);  // the run stored the new identity
    for (const std::string& spelling : keySpellings(*key)) {
        EXPECT_EQ(stored.find(spelling), std::string::npos) << spelling;
        for (const auto& line : sink->lines()) {
            EXPECT_EQ(line.text.find(spelling), std::string::npos) << line.text;
        }
    }
    EXPECT_TRUE(display->isScreenSaverEnabled());
}

// A picture without a code, or with a code that is no launch text, says so
// and starts nothing: no login, no request to any server.
TEST_F(AppRunTest, APictureThatHoldsNoLaunchTextSaysSoAndStartsNothing) {
    launchToMainForm();
    const auto res = VornApplication::getVornRes();
    ASSERT_TRUE(res);
    struct Row {
        const char* name;
        std::string text;
        std::int32_t ending;
        std::string said;
    };
    const std::vector<Row> rows = {
        {"no code", "", IQRNativeCalls::NO_CODE, res->get_qr_no_code().value_or("?")},
        {"a web address", "https://example.org/page", IQRNativeCalls::DECODED, res->get_qr_error().value_or("?")},
        {"plain text", "Meet me at noon", IQRNativeCalls::DECODED, res->get_qr_error().value_or("?")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        NativeLookup::registerInterface(IQRNativeCalls::NAME, [row] {
            return std::make_shared<FakeScanner>(row.text, row.ending);
        });
        user->mark();
        VornApplication::getWebGui()->screens().codes().startScan();
        ASSERT_TRUE(user->waitForText(row.said));
        user->tapText(res->get_ok().value_or("OK"));
        display->joinThreads();
        flush();
        EXPECT_EQ(logins(), 0U);
        EXPECT_NE(VornApplication::getWebGui()->screens().context().getScreenType(), VornCommand::SCAN);
        // OK takes the warning off the window: the screen behind it is drawn again.
        EXPECT_TRUE(user->waitFor([&](const test::PageDom& page) {
            return page.bodyText().find(row.said) == std::string::npos;
        }));
    }
    EXPECT_TRUE(server.requests().empty());
}

// A scanner that reads a picture the user picks (a desktop's) has no camera
// view to make room for: the window keeps its views at their sizes, and a
// choice the user cancels ends the scan on the main screen, with no login.
TEST_F(AppRunTest, APickedPictureKeepsTheWindowAndACancelledChoiceEndsTheScan) {
    launchToMainForm();
    NativeLookup::registerInterface(IQRNativeCalls::NAME, [] {
        return std::make_shared<FakeScanner>("", IQRNativeCalls::CANCELLED, false);
    });
    const auto seen = logged(HtmlFormController::TAG).size();
    VornApplication::getWebGui()->screens().codes().startScan();
    const auto deadline = std::chrono::steady_clock::now() + RUN_BOUND;
    while (VornApplication::getWebGui()->screens().context().getScreenType() == VornCommand::SCAN &&
           std::chrono::steady_clock::now() < deadline) {
        flush();
    }
    display->joinThreads();
    flush();
    EXPECT_EQ(VornApplication::getWebGui()->screens().context().getScreenType(), VornCommand::MAIN);
    const auto lines = logged(HtmlFormController::TAG);
    for (std::size_t i = seen; i < lines.size(); ++i) {
        EXPECT_NE(lines[i], "SetSmallControl");
        EXPECT_NE(lines[i], "HideControl");
    }
    EXPECT_EQ(logins(), 0U);
    EXPECT_TRUE(server.requests().empty());
}

// The code's text typed in place of its picture (with the blanks and line end
// a copy brings) runs as the scanned code does; a text that is no launch says
// so and starts nothing.
TEST_F(AppRunTest, ACodeTypedInPlaceOfItsPictureRunsAsTheScannedCode) {
    launchToMainForm();
    const auto res = VornApplication::getVornRes();
    ASSERT_TRUE(res);
    const std::string said = res->get_qr_error().value_or("?");
    typeCode("Meet me at noon");
    ASSERT_TRUE(user->waitForText(said));
    user->tapText(res->get_ok().value_or("OK"));
    display->joinThreads();
    flush();
    EXPECT_TRUE(user->waitFor([&](const test::PageDom& page) { return page.bodyText().find(said) == std::string::npos; }));
    EXPECT_EQ(logins(), 0U);
    EXPECT_TRUE(server.requests().empty());

    const auto launch = server.newLaunch(RefProtocolSide::Run::INIT, true);
    confirmUntilTheEnd([&] { typeCode("  " + launch.callback + "\n"); });
    EXPECT_EQ(logins(), 1U);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    EXPECT_TRUE(server.expectedAuthKey());
}

TEST_F(AppRunTest, ANewUsersFirstInitWithTheServersSetUpCommandsLeavesTheWelcomeScreensForTheMainPage) {
    peer->pushSetupCommands(server.httpsBase());
    launch();
    ASSERT_EQ(display->getCurrentFormName(), "HtmlForm");
    const auto gui = VornApplication::getWebGui();
    ASSERT_TRUE(gui);
    // A new installation: the main screen shows the welcome body.
    EXPECT_EQ(VornApplication::getPrefs()->getSetup(), 0);
    EXPECT_NE(gui->screens().renderScreen().find("home-intro"), std::string::npos);
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::WELCOME);

    const auto launched = server.newLaunch(RefProtocolSide::Run::INIT, true);
    scanAndConfirm(launched.callback);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    // The run stored both commands under this server's provider.
    std::vector<std::string> types;
    const auto store = VornApplication::getVornStore();
    ASSERT_TRUE(store);
    {
        std::lock_guard lock(store->getStoreLock());
        for (const auto& command : store->getBrowserControl()) {
            EXPECT_EQ(VornCoreChars::toUtf8(command->getBcSpid()), std::optional<std::string>("peer.example"));
            types.push_back(command->getBcValue().value_or(""));
        }
    }
    ASSERT_EQ(types.size(), 3U);
    EXPECT_NE(types[0].find("WORKSPACE"), std::string::npos) << types[0];
    EXPECT_NE(types[1].find("PROOFING"), std::string::npos) << types[1];
    EXPECT_NE(types[2].find("BROWSER"), std::string::npos) << types[2];
    // The proofing command moved the set-up to its end: the main page, with bookmarks and history.
    EXPECT_EQ(VornApplication::getPrefs()->getSetup(), 2);
    EXPECT_EQ(gui->screens().mainPage().getWorkspaceUrl(),
              std::optional<std::string>(server.httpsBase() + "/workspace"));
    // The run ends on the return page; the user goes home.
    gui->screens().setScreen(VornCommand::MAIN);
    const std::string page = gui->screens().renderScreen();
    EXPECT_NE(page.find("id='main-normal'"), std::string::npos);
    EXPECT_EQ(page.find("home-intro"), std::string::npos);
    EXPECT_EQ(gui->screens().context().getScreenType(), VornCommand::MAIN);
    // The browser command made a workspace app of the server's portal, which the main page links to.
    EXPECT_EQ(page.find("Waiting for admin approval"), std::string::npos);
    EXPECT_NE(page.find("Workspace Apps"), std::string::npos);
    EXPECT_NE(page.find(">Reference portal</div>"), std::string::npos);
    EXPECT_NE(page.find("href='https://load?" + server.httpsBase() + "/portal'"), std::string::npos) << page;
}

// Looks of a wait that each wait until the run they look for has ended.
class UntilTheRunEnds : public Sleeper {
public:
    explicit UntilTheRunEnds(Latch& ended) : ended_(ended) {}
    void sleepMillis(std::int64_t) override {
        ++looks;
        looked.open();
        ended_.wait();
    }
    bool sleepInterruptibly(std::int64_t millis, SleepInterrupt& interrupt) override {
        sleepMillis(millis);
        return interrupt.isRaised();
    }
    std::atomic<int> looks{0};
    Latch looked;

private:
    Latch& ended_;
};

// A program that ends while a link is under way tells the room as the
// link's Cancel does: the link is recalled, and the end waits for its run,
// which tells the room at its next round, before it cancels the runs. A
// program that ends with no link under way cancels its run at once.
class AppEndTest : public AppRunTest {
protected:
    // Whether the run under way when the program ended saw the recall
    // before the end went on, and whether the end waited for it.
    std::pair<bool, bool> endWhileARunHoldsTheLock(bool linking) {
        launchToMainForm();
        const auto gui = VornApplication::getWebGui();
        const auto workflow = VornApplication::getWorkflow();
        EXPECT_TRUE(gui && workflow);
        if (!gui || !workflow) {
            return {false, false};
        }
        Latch started;
        Latch ended;
        const auto looks = std::make_shared<UntilTheRunEnds>(ended);
        VornCorePublic::sleeper.set(looks);
        std::atomic<bool> stop{false};
        std::atomic<bool> told{false};
        // The run: it holds the run lock and looks at the recall at each
        // round, as the link does; a recall it sees is what it tells the room.
        std::thread run([&] {
            {
                const auto held = VornCorePublic::acquire("link");
                workflow->setRecallConfirmReplica(false);
                if (linking) {
                    gui->screens().signalReplicaUse(VornCoreMessageCode::START_SECONDARY_VORN);
                }
                started.open();
                while (!stop.load() && !workflow->getRecallConfirmReplica()) {
                    std::this_thread::yield();
                }
                told = workflow->getRecallConfirmReplica();
                if (told) {
                    // Its round with the room takes a while: the end waits for it.
                    looks->looked.wait();
                }
            }
            ended.open();
        });
        started.wait();
        onEdt([this] { app->applicationWillTerminate(); });
        const std::pair<bool, bool> out{told.load(), looks->looks.load() > 0};
        stop = true;
        run.join();
        VornCorePublic::sleeper.set(sleeper);
        return out;
    }
};

TEST_F(AppEndTest, AProgramEndingMidLinkRecallsTheLinkAndLetsItsRunTellTheRoomFirst) {
    EXPECT_EQ(endWhileARunHoldsTheLock(true), std::make_pair(true, true));
}

TEST_F(AppEndTest, AProgramEndingWithoutALinkWaitsForNoRun) {
    EXPECT_EQ(endWhileARunHoldsTheLock(false), std::make_pair(false, false));
}

// One login at a time whatever the channel: while the server holds the
// request of a launch handed over, a burst of 300 more over the same way, a
// scanned code and a launch link in the control view start no run, and the
// screens say why; once the run has ended, the next launch runs.
TEST_F(AppRunTest, WhileALoginRunsTheLaunchesOfEveryChannelAreRefusedAndTheScreensSayWhy) {
    launchToMainForm();
    RefFault slow;
    slow.kind = RefFault::Kind::SLOW;
    slow.target = RefFault::Target::REQUEST;
    server.addFault(slow);
    const auto first = server.newLaunch(RefProtocolSide::Run::INIT, true);
    ASSERT_TRUE(VornApplication::shouldApplicationHandleURL(first.callback, "bus"));
    const auto held = [&] {
        for (const auto& seen : server.requests()) {
            if (seen.operation == "KELMARrequest") {
                return true;
            }
        }
        return false;
    };
    confirmUntil(held);
    ASSERT_TRUE(held());
    const auto deadline = std::chrono::steady_clock::now() + RUN_BOUND;
    const auto refused = [&](const std::string& channel) {
        std::size_t n = 0;
        for (const auto& line : sink->lines()) {
            n += line.text.find("launch refused: a login is running (" + channel + ")") != std::string::npos ? 1 : 0;
        }
        return n;
    };

    // The others are copies of the first: a new launch would change what the server answers the held request.
    // A launch let through ends the test at once: it would start a login for each of the others.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(VornApplication::shouldApplicationHandleURL(first.callback + "&n=" + std::to_string(i), "bus"));
        flush();
        ASSERT_EQ(refused("handed over"), static_cast<std::size_t>(i) + 1) << "launch " << i << " was let through";
    }
    NativeLookup::registerInterface(IQRNativeCalls::NAME, [code = first.callback] {
        return std::make_shared<FakeScanner>(code);
    });
    VornApplication::getWebGui()->screens().codes().startScan();
    while (refused("scanned") == 0 && logins() == 1 && std::chrono::steady_clock::now() < deadline) {
        flush();
    }
    ASSERT_EQ(refused("scanned"), 1u);
    host->tap(std::string(WebHost::CONTROL_VIEW), first.callback);
    host->runOnUiThreadAndWait([] {});
    ASSERT_EQ(refused("control view"), 1u);

    ASSERT_EQ(logins(), 1u);
    ASSERT_EQ(HtmlFormController::runningLogins(), 1);
    std::size_t bindings = 0;
    for (const auto& seen : server.requests()) {
        bindings += seen.operation == "KELMARbinding" && seen.body.find("vpPublicKey") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(bindings, 1u) << "only the first launch reached the server";
    const auto page = host->currentPage(std::string(WebHost::CONTROL_VIEW));
    ASSERT_TRUE(page);
    EXPECT_NE(page->html.find("A login is already running"), std::string::npos);

    server.releaseSlow();
    confirmUntilLoginsEnd();
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    flush();
    const auto after = host->currentPage(std::string(WebHost::CONTROL_VIEW));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->html.find("A login is already running"), std::string::npos);

    // The slot is free again.
    const auto next = server.newLaunch(RefProtocolSide::Run::OPEN, true);
    ASSERT_TRUE(VornApplication::shouldApplicationHandleURL(next.callback, "bus"));
    flush();
    EXPECT_EQ(logins(), 2u);
    confirmUntilLoginsEnd();
}

TEST_F(AppRunTest, ARunStoppedByAClosedPortRestoresTheScreenSaverAndLoadsNothing) {
    launchToMainForm();
    auto launch = server.newLaunch(RefProtocolSide::Run::INIT, true);
    const std::string base = server.httpsBase();
    server.stop();  // the port closes
    const std::size_t before = host->pageCount(host->currentContentView().value());
    scanAndConfirm(launch.callback);
    EXPECT_TRUE(display->isScreenSaverEnabled());
    EXPECT_EQ(host->pageCount(host->currentContentView().value()), before);
    EXPECT_EQ(display->getCurrentFormName(), "HtmlForm");
    server.start();
    (void)base;
}

// The launch text and the authentication key in the program: held in
// self-wiping buffers, wiped when the run has ended.
class SecretsAfterTheRun : public AppRunTest {};

// A launch handed over as a second start hands it over: the keeper's buffer,
// which the login thread takes, holds the text with its binding key until the
// run has ended and then reads as zeros; the result the run gave the observer
// has neither the key nor the keyed return URL left. The key reached the
// content view, where the run sent it.
TEST_F(SecretsAfterTheRun, TheLoginThreadWipesTheHandedOverTextAndTheResultsKey) {
    launchToMainForm();
    std::shared_ptr<VornCoreResult> result;
    bool keyedWhileUsed = false;
    HtmlFormController::setLoginObserver(
        [&](const HtmlFormController::LoginOutcome& outcome, const std::shared_ptr<VornCoreResult>& given) {
            result = given;
            keyedWhileUsed = given && given->getAuthKey() && outcome.loadedUrl.get() &&
                             outcome.loadedUrl.get()->find("authKey=") != std::string::npos;
        });
    const auto launch = server.newLaunch(RefProtocolSide::Run::INIT, true);
    ASSERT_NE(launch.callback.find("bindingKey="), std::string::npos);
    std::shared_ptr<const SecretText> kept;
    confirmUntilTheEnd([&] {
        // The dispatch thread waits while the text is kept, so that its
        // buffer is seen before the main form takes it.
        const auto gate = std::make_shared<Latch>();
        display->callSerially([gate] { gate->wait(); });
        EXPECT_TRUE(VornApplication::shouldApplicationHandleURL(launch.callback, "bus"));
        kept = VornApplication::launchUrl().peek();
        gate->open();
    });
    HtmlFormController::setLoginObserver(nullptr);
    ASSERT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
    ASSERT_TRUE(kept);
    ASSERT_TRUE(result);
    EXPECT_TRUE(keyedWhileUsed);
    EXPECT_TRUE(kept->empty());
    EXPECT_FALSE(result->getAuthKey());
    EXPECT_FALSE(result->getVornReturnName());
    EXPECT_TRUE(result->getVornFinalAction());
    bool delivered = false;
    for (const auto& page : host->pages(*host->currentContentView())) {
        delivered = delivered || page.url.find("authKey=") != std::string::npos;
    }
    EXPECT_TRUE(delivered);
}

// A launch the program drops without running it (a later one replaced it,
// the program went to the background) is wiped there and then.
TEST_F(SecretsAfterTheRun, ALaunchDroppedUnrunIsWipedAtOnce) {
    VornApplication::launchUrl().setListener(nullptr);
    ASSERT_TRUE(VornApplication::launchUrl().keep("kelmar://callback?authId=QUJD&bindingKey=AQIDBAUG"));
    const auto first = VornApplication::launchUrl().peek();
    const std::string_view held = first->view();
    ASSERT_TRUE(VornApplication::launchUrl().keep("kelmar://callback?authId=QkNE&bindingKey=BwgJCgsM"));
    EXPECT_TRUE(first->empty());
    EXPECT_EQ(std::string(held.data(), held.size()), std::string(held.size(), '\0'));
    const auto second = VornApplication::launchUrl().peek();
    VornApplication::launchUrl().clear();
    EXPECT_TRUE(second->empty());
}

// Launch texts over the bound, on every channel the program takes one by.
class LaunchTextBounds : public AppRunTest {};

// Over the bound a launch starts nothing on any channel: handed over it is
// not kept; scanned, typed or followed in a content page it is told as a bad
// launch text; no login, no request. At the bound the same launch runs.
TEST_F(LaunchTextBounds, OverTheBoundNoChannelStartsALogin) {
    launchToMainForm();
    const auto res = VornApplication::getVornRes();
    ASSERT_TRUE(res);
    const std::string said = res->get_qr_error().value_or("?");
    const auto launch = server.newLaunch(RefProtocolSide::Run::INIT, true);
    const auto padded = [&](std::size_t size) {
        std::string text = launch.callback + "&pad=";
        text.append(size - text.size(), 'p');
        return text;
    };
    const std::string over = padded(UriHelper::LAUNCH_TEXT_BOUND + 1);
    const auto toldAndDismissed = [&] {
        ASSERT_TRUE(user->waitForText(said));
        user->tapText(res->get_ok().value_or("OK"));
        display->joinThreads();
        flush();
    };

    EXPECT_FALSE(VornApplication::shouldApplicationHandleURL(over, "bus"));
    flush();
    EXPECT_FALSE(VornApplication::launchUrl().holdsUrl());

    NativeLookup::registerInterface(IQRNativeCalls::NAME, [over] { return std::make_shared<FakeScanner>(over); });
    user->mark();
    VornApplication::getWebGui()->screens().codes().startScan();
    toldAndDismissed();

    typeCode(over);
    toldAndDismissed();

    user->mark();
    host->tap(*host->currentContentView(), over);
    ASSERT_TRUE(user->waitForText(said));
    display->joinThreads();
    flush();

    EXPECT_EQ(logins(), 0U);
    EXPECT_TRUE(server.requests().empty());

    confirmUntilTheEnd([&] { EXPECT_TRUE(VornApplication::shouldApplicationHandleURL(padded(UriHelper::LAUNCH_TEXT_BOUND), "bus")); });
    EXPECT_EQ(logins(), 1U);
    EXPECT_TRUE(peer->peer().completed()) << peer->peer().lastFailure();
}

TEST_F(AppRunTest, UnreadableIdentityFilesShowTheStoresWarningThenTheErrorDialogAndTheExit) {
    for (const char* name : {"KELMAR-VORN.dat", "KELMAR-VORN.sec"}) {
        const Bytes damaged{'{', 'x'};
        storage->write(name, damaged);
    }
    // The user answers the store's warning in the control view.
    std::atomic<bool> warned{false};
    std::thread answer([&] {
        const auto deadline = std::chrono::steady_clock::now() + RUN_BOUND;
        while (!warned && std::chrono::steady_clock::now() < deadline) {
            if (user->waitFor([](const test::PageDom& page) { return !page.byTag("a").empty(); })) {
                const auto dom = user->dom();
                std::string label;
                for (const auto* a : dom.byTag("a")) {
                    if (!a->text.empty()) {
                        label = a->text;
                        break;
                    }
                }
                warned = !label.empty() && user->tapText(label);
            }
        }
    });
    launch();
    warned = true;  // whether or not the warning waited for the user
    answer.join();
    EXPECT_EQ(display->getCurrentFormName(), "InitSplash");
    // Each copy's read failure is reported, then the start-up's own error dialog.
    const auto shown = dialogs->shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].body.find("KELMAR-VORN.dat"), std::string::npos);
    EXPECT_NE(shown[1].body.find("KELMAR-VORN.sec"), std::string::npos);
    EXPECT_EQ(shown[2].title, VornApplication::getVornRes()->get_error().value_or("?"));
    EXPECT_EQ(shown[2].body, VornApplication::getVornRes()->get_message_mre().value_or("?"));
    EXPECT_EQ(shown[2].okLabel, VornApplication::getVornRes()->get_ok().value_or("?"));
    bool storeWarned = false;
    for (const auto& line : sink->lines()) {
        storeWarned = storeWarned || line.text.find("displayEmergencyWarning") != std::string::npos;
    }
    EXPECT_TRUE(storeWarned);  // the store's warning went to the screens
    EXPECT_TRUE(display->isExitRequested());
}

}  // namespace
}  // namespace vorn
