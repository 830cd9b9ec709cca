#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TestGui.h"
#include "core/ports/VornCoreSystemIO.h"
#include "gui/navigation/MethodUrl.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/tabs/TabControl.h"
#include "gui/navigation/WebGuiAction.h"
#include "platform/run/Sleeper.h"

namespace vorn {
namespace {

using Type = WebGuiActionType;
constexpr const char* SEARCH = "https://www.google.com/search?q=";

class SteppedClock : public VornCoreSystemIO {
public:
    std::int64_t getUtcCurrentTimeMillis() override { return millis; }
    std::int64_t millis = 1'000'000;
};

// The generator as the content views' side sees it: the page the current
// tab shows, the scripts run there, the values read, the scans started.
class ContentGui : public test::TestGui {
public:
    ContentGui() : commands_(std::make_shared<ServerCommands>()) {
        setServerCommands(commands_);
        dialogs().setDialogSleeper(std::make_shared<Declining>(*this));
    }
    ~ContentGui() override { close(); }

    std::optional<std::string> getContentUrl() override { return contentUrl; }
    void executeSrcipt(const std::string& script) override { scripts.push_back(script); }
    void startScan() override { ++scans; }
    void displayLoading() override { ++loadings; }
    // A read of the provider values runs on a task of its own and asks the
    // store whether it holds them twice: before its question and before reading.
    bool hasBrowserVars(const std::string& /*spid*/, const std::string& name) override {
        std::lock_guard lock(readMutex_);
        read.push_back(name);
        return storeHolds;
    }
    // The questions asked (each declined), once the reads' tasks have ended.
    std::vector<std::string> questions() {
        context().shutdown();
        std::lock_guard lock(readMutex_);
        return asked_;
    }
    // The reads asked for (by command), once their tasks have ended.
    std::vector<std::string> reads() {
        context().shutdown();
        std::lock_guard lock(readMutex_);
        std::vector<std::string> out;
        for (std::size_t at = 0; at < read.size(); at += 2) {
            out.push_back(read[at]);
        }
        return out;
    }
    void readServerCommands() override {}  // the test's list stays

    std::shared_ptr<ServerCommand> add(const std::string& name, ControlType type, std::vector<ServerMethod> methods,
                                       std::optional<std::string> url = std::nullopt) {
        auto command = std::make_shared<ServerCommand>();
        command->setName(name);
        command->setType(type);
        command->setUrl(std::move(url));
        ServerMethods list;
        list.getList() = std::move(methods);
        command->setMethods(std::move(list));
        commands_->insertOrUpdate(command);
        return command;
    }

    std::optional<std::string> contentUrl;
    std::vector<std::string> scripts;
    int scans = 0;
    int loadings = 0;
    // Whether the store holds values for a command; the read then asks first.
    bool storeHolds = false;

private:
    // Every wait of a dialog declines it.
    class Declining : public Sleeper {
    public:
        explicit Declining(ContentGui& gui) : gui_(gui) {}
        void sleepMillis(std::int64_t /*millis*/) override {
            if (const auto open = gui_.dialogs().getDialog()) {
                {
                    std::lock_guard lock(gui_.readMutex_);
                    gui_.asked_.push_back(*open);
                }
                gui_.dialogs().closeOpenDialog(false);
            }
        }

    private:
        ContentGui& gui_;
    };

    std::shared_ptr<ServerCommands> commands_;
    std::vector<std::string> asked_;  // guarded by readMutex_
    std::mutex readMutex_;
    std::vector<std::string> read;  // guarded by readMutex_
};

ServerMethod method(CommandType type, std::string url, std::optional<std::string> script = std::nullopt) {
    ServerMethod m;
    m.setType(type);
    m.setUrl(std::move(url));
    m.setScript(std::move(script));
    return m;
}

ServerMethod preauth(std::string pattern, std::string redirect, std::string check) {
    ServerMethod m = method(CommandType::PREAUTH, std::move(pattern));
    m.setUrlRedirect(std::move(redirect));
    m.setUrlCheck(std::move(check));
    m.setSessionTime(60000);
    return m;
}

struct Row {
    const char* name;
    std::string url;
    Type type;
    std::optional<std::string> actionUrl;  // none: not checked
};

TEST(ContentNavigationTest, EachNavigationOfAContentViewGetsItsDecision) {
    const std::vector<Row> rows = {
        {"a web page passes", "https://bank.example/login", Type::PASS, "https://bank.example/login"},
        {"directive without query", "http://vorndirective", Type::NTD, std::nullopt},
        {"openurl with a dot", "http://vorndirective?openurl=Bank.Example", Type::OPEN, "https://Bank.Example"},
        {"openurl keeps its scheme", "http://vorndirective/?openurl=http%3A%2F%2Fx.example", Type::OPEN,
         "http://x.example"},
        {"openurl of a host that begins with http", "http://vorndirective?openurl=httpbin.org", Type::OPEN,
         "https://httpbin.org"},
        {"openurl of two words", "http://vorndirective?openurl=two%20words", Type::OPEN,
         std::string(SEARCH) + "two%20words"},
        {"empty openurl", "http://vorndirective?openurl=", Type::REFRESH, std::nullopt},
        {"search word", "http://vorndirective?search=bank", Type::OPEN, std::string(SEARCH) + "bank"},
        {"search address as typed", "http://vorndirective?search=http%3A%2F%2Fintranet", Type::OPEN,
         "http://intranet"},
        {"search host gets https", "http://vorndirective?search=bank.example", Type::OPEN, "https://bank.example"},
        {"empty search", "http://vorndirective?search=", Type::REFRESH, std::nullopt},
        // A launch text is a launch link of the page, never an address of the host "kelmar".
        {"search a launch text", "http://vorndirective?search=kelmar%3A%2F%2Fcallback%3Fid%3D1.2", Type::KELMAR,
         "kelmar://callback?id=1.2"},
        {"open a launch text", "http://vorndirective?openurl=kelmar%3A%2F%2Fcallback%3Fid%3D1.2", Type::KELMAR,
         "kelmar://callback?id=1.2"},
        {"other command refused", "http://vorndirective?command=SETTINGS", Type::NTD, std::nullopt},
        {"answer refused", "http://vorndirective?button=1", Type::NTD, std::nullopt},
        {"typed answer refused", "http://vorndirective?textresult=yes", Type::NTD, std::nullopt},
        {"the control scheme refused", "vorndirective://vorndirective/", Type::NTD, std::nullopt},
        {"directive inside a query passes", "https://evil.example/?x=http://vorndirective?command=MAIN", Type::PASS,
         "https://evil.example/?x=http://vorndirective?command=MAIN"},
        {"launch URL", "kelmar://callback?authId=1", Type::KELMAR, "kelmar://callback?authId=1"},
        {"launch URL behind the marker", "https://bank.example/go?INNER_URI=kelmar://callback?a=1", Type::KELMAR,
         "kelmar://callback?a=1"},
        {"launch scheme deep in a query", "https://bank.example/?next=kelmar://callback", Type::PASS, std::nullopt},
        {"marker without launch URL", "https://bank.example/?INNER_URI=https://x", Type::PASS, std::nullopt},
        {"load link", "https://load?bank.example/path", Type::EMPTY, "https://bank.example/path"},
        {"load link keeps http", "https://load/?http://bank.example/", Type::EMPTY, "http://bank.example/"},
        {"a host starting with load", "https://loader.example/?x", Type::PASS, "https://loader.example/?x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + ": " + row.url);
        ContentGui gui;
        const WebGuiAction action = gui.processContentUrl(row.url);
        ASSERT_TRUE(action.getActionType().has_value());
        EXPECT_EQ(action.getActionType()->toString(), WebGuiActionType(row.type).toString());
        if (row.actionUrl) {
            EXPECT_EQ(action.getUrl(), *row.actionUrl);
        }
        EXPECT_TRUE(gui.loads.empty()) << "a decision loads nothing itself";
    }
}

TEST(ContentNavigationTest, MainAndScanFromAContentPage) {
    ContentGui gui;
    auto tabs = std::make_shared<TabControl>(&gui);
    const auto tab = tabs->addTab(std::string("https://bank.example/"));
    tab->addHistory(std::string("t"), std::string("https://bank.example/a"), true);
    gui.tabStrip().setTabControl(tabs);
    gui.setScreen(VornCommand::BROWSER);
    gui.context().setDisplayMode(gui, DisplayMode::BROWSER);

    const WebGuiAction main = gui.processContentUrl("http://vorndirective?command=main");
    EXPECT_EQ(main.getActionType()->toString(), "NTD");
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::DEFAULT);
    EXPECT_TRUE(tabs->getCurrent()->getHistory().empty());

    const WebGuiAction scan = gui.processContentUrl("http://vorndirective?command=SCAN");
    EXPECT_EQ(scan.getActionType()->toString(), "EMPTY");
    EXPECT_EQ(scan.getUrl(), "");
    EXPECT_EQ(gui.scans, 1);
    // The scan screen is the screens' own, whatever the binding does.
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::SCAN);
    EXPECT_EQ(gui.context().getDisplayMode(), DisplayMode::DEFAULT);
}

TEST(ContentNavigationTest, NoContentDirectiveWhileADialogIsOpen) {
    ContentGui gui;
    gui.dialogs().setDialog(std::string("<div>question</div>"));
    for (const char* url : {"http://vorndirective?command=MAIN", "http://vorndirective?button=1",
                            "http://vorndirective?openurl=x.example", "http://vorndirective?search=x"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(gui.processContentUrl(url).getActionType()->toString(), "NTD");
    }
    EXPECT_EQ(gui.dialogs().getDialog(), std::optional<std::string>("<div>question</div>"));
    EXPECT_EQ(gui.dialogs().getAnswer(), 0);
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
    gui.cancelDialogs();
}

TEST(ContentNavigationTest, APreAuthenticationRunsFromItsStartToItsCheckPage) {
    const auto previous = VornCoreSystemIO::ref.get();
    auto clock = std::make_shared<SteppedClock>();
    VornCoreSystemIO::ref.set(clock);
    {
        ContentGui gui;
        gui.add("bank", ControlType::COMMAND,
                {preauth("https://bank\\.example/account.*", "https://idp.example/login", "https://bank\\.example/back")});
        // Anchored: the pattern must cover the whole address.
        EXPECT_EQ(gui.getPreAauth(std::string("https://evil.example/?https://bank.example/account")), nullptr);

        const WebGuiAction start = gui.processContentUrl("https://bank.example/account/1");
        EXPECT_EQ(start.getActionType()->toString(), "OPEN");
        EXPECT_EQ(start.getUrl(), "https://idp.example/login");
        EXPECT_EQ(gui.contentAddresses().getPreAuthUrl(), std::optional<std::string>("https://bank.example/account/1"));
        ASSERT_NE(gui.contentAddresses().getPreAuthMethod(), nullptr);
        EXPECT_EQ(gui.contentAddresses().getPreAuthMethod()->getLevel(), 1);
        // While it runs, no second one starts.
        EXPECT_EQ(gui.processContentUrl("https://bank.example/account/2").getActionType()->toString(), "PASS");

        clock->millis += 3000;
        const WebGuiAction back = gui.processContentUrl("https://bank.example/back?ok");
        EXPECT_EQ(back.getActionType()->toString(), "NTD");
        EXPECT_EQ(gui.loads, std::vector<std::string>{"https://bank.example/account/1"});
        EXPECT_EQ(gui.contentAddresses().getPreAuthTime(), -1);
        EXPECT_EQ(gui.contentAddresses().getPreAuthMethod(), nullptr);
        // The method in the list is done and never answered again.
        const auto list = gui.getServerCommands()->getServerCommands();
        const ServerMethod& done = list.front()->getMethods()->getList().front();
        EXPECT_EQ(done.getLevel(), 2);
        EXPECT_EQ(done.getSessionExpiration(), clock->millis + 60000);
        EXPECT_EQ(gui.processContentUrl("https://bank.example/account/1").getActionType()->toString(), "PASS");
    }
    VornCoreSystemIO::ref.set(previous);
}

TEST(ContentNavigationTest, APreAuthenticationThatNeverComesBackEnds) {
    const auto previous = VornCoreSystemIO::ref.get();
    auto clock = std::make_shared<SteppedClock>();
    VornCoreSystemIO::ref.set(clock);
    {
        ContentGui gui;
        gui.add("bank", ControlType::COMMAND,
                {preauth("https://bank\\.example/.*", "https://idp.example/login", "https://bank\\.example/back")});
        ASSERT_EQ(gui.processContentUrl("https://bank.example/a").getActionType()->toString(), "OPEN");
        clock->millis += Screens::PRE_AUTH_MILLIS - 1;
        EXPECT_TRUE(gui.contentAddresses().isAfterPreAuth(std::string("https://bank.example/back")));
        clock->millis += 1;
        // Over its time: the check page no longer ends it, and a new one may start.
        EXPECT_FALSE(gui.contentAddresses().isAfterPreAuth(std::string("https://bank.example/back")));
        EXPECT_EQ(gui.contentAddresses().getPreAuthTime(), -1);
        EXPECT_EQ(gui.processContentUrl("https://bank.example/b").getActionType()->toString(), "OPEN");
    }
    VornCoreSystemIO::ref.set(previous);
}

TEST(ContentNavigationTest, APreAuthenticationEndsWhenItsTabIsLeft) {
    ContentGui gui;
    auto tabs = std::make_shared<TabControl>(&gui);
    const auto first = tabs->addTab(std::string("https://bank.example/"));
    gui.tabStrip().setTabControl(tabs);
    gui.add("bank", ControlType::TEMPLATE,
            {preauth("https://bank\\.example/.*", "https://idp.example/login", "https://bank\\.example/back")});
    ASSERT_EQ(gui.processContentUrl("https://bank.example/a").getActionType()->toString(), "OPEN");
    tabs->addTab(std::string("https://other.example/"));
    ASSERT_NE(tabs->getCurrentTab(), first->getIndex());
    EXPECT_FALSE(gui.contentAddresses().isAfterPreAuth(std::string("https://bank.example/back")));
    EXPECT_TRUE(gui.loads.empty());
}

TEST(ContentNavigationTest, ReturnUrlsAfterALoginInAContentView) {
    ContentGui gui;
    EXPECT_FALSE(gui.processReturnUrl("https://bank.example/?x=1"));
    gui.setScreen(VornCommand::SCAN);
    EXPECT_TRUE(gui.processReturnUrl("https://bank.example/?a=1&finalAction=NONE"));
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::SCAN);
    gui.setScreen(VornCommand::BROWSER);
    EXPECT_FALSE(gui.processReturnUrl("https://bank.example/?a=1&finalAction=NONE"));
    EXPECT_TRUE(gui.processReturnUrl("https://bank.example/?a=1&finalAction=NONE&finalAction=MAIN"));
    EXPECT_EQ(gui.context().getScreenType(), VornCommand::MAIN);
}

TEST(ContentNavigationTest, TheHomeServerPageIsTheOneUnderItsAddress) {
    ContentGui gui;
    gui.home = "Home.Example/vorn";
    gui.contentUrl = "https://home.example/VORN/start";
    EXPECT_TRUE(gui.contentAddresses().isMyvorn());
    gui.contentUrl = "https://bank.example/";
    EXPECT_FALSE(gui.contentAddresses().isMyvorn());
    gui.contentUrl = std::nullopt;
    EXPECT_FALSE(gui.contentAddresses().isMyvorn());
    gui.home = std::nullopt;
    gui.contentUrl = "https://home.example/vorn";
    EXPECT_FALSE(gui.contentAddresses().isMyvorn());
}

TEST(ContentNavigationTest, LoadedPagesRunTheirMethodsInOrder) {
    ContentGui gui;
    gui.add("script-then-login", ControlType::BROWSER,
            {method(CommandType::SCRIPT, "https://bank.example/login", std::string("fill()")),
             method(CommandType::LOGIN, "https://bank.example/login")});
    const std::string page = "https://bank.example/login?step=1";
    gui.contentUrl = page;
    gui.contentAddresses().checkServerCommands(page);
    EXPECT_EQ(gui.scripts, std::vector<std::string>{"fill()"});
    EXPECT_EQ(gui.reads(), std::vector<std::string>{"script-then-login"});

    ContentGui loginFirst;
    loginFirst.add("login-then-script", ControlType::BROWSER,
                   {method(CommandType::LOGIN, "https://bank.example/login"),
                    method(CommandType::SCRIPT, "https://bank.example/login", std::string("fill()"))});
    loginFirst.contentUrl = page;
    loginFirst.contentAddresses().checkServerCommands(page);
    EXPECT_TRUE(loginFirst.scripts.empty());
    EXPECT_EQ(loginFirst.reads().size(), 1u);

    // The read is the login method's: with values in the store, a login asks
    // before it reads them.
    ContentGui held;
    held.storeHolds = true;
    held.add("script-then-login", ControlType::BROWSER,
             {method(CommandType::SCRIPT, "https://bank.example/login", std::string("fill()")),
              method(CommandType::LOGIN, "https://bank.example/login")})
        ->setDisplayName(std::string("Bank login"));
    held.contentUrl = page;
    held.contentAddresses().checkServerCommands(page);
    EXPECT_EQ(held.reads(), std::vector<std::string>{"script-then-login"});
    const auto asked = held.questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(": Bank login?"), std::string::npos) << asked[0];
}

TEST(ContentNavigationTest, PageChecksMatchOnlyThePagesTheyWereWrittenFor) {
    struct Case {
        const char* name;
        ControlType commandType;
        ServerMethod m;
        std::string page;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"prefix on a segment", ControlType::BROWSER, method(CommandType::SERVER_LOGIN, "https://bank.example/app"),
         "https://bank.example/app/x", true},
        {"other path", ControlType::BROWSER, method(CommandType::SERVER_LOGIN, "https://bank.example/app"),
         "https://bank.example/app-other", false},
        {"host suffix", ControlType::BROWSER, method(CommandType::SERVER_LOGIN, "https://bank.example"),
         "https://bank.example.evil.net/", false},
        {"other port", ControlType::BROWSER, method(CommandType::SERVER_LOGIN, "https://bank.example/"),
         "https://bank.example:8443/", false},
        {"path case counts", ControlType::BROWSER, method(CommandType::SERVER_LOGIN, "https://bank.example/App"),
         "https://bank.example/app", false},
        {"host case does not", ControlType::BROWSER, method(CommandType::SERVER_LOGIN, "https://BANK.example/app"),
         "https://bank.example/app", true},
        {"user's own login ignored", ControlType::USER, method(CommandType::LOGIN, "https://bank.example/"),
         "https://bank.example/", false},
        {"user's own server login applied", ControlType::USER,
         method(CommandType::SERVER_LOGIN, "https://bank.example/"), "https://bank.example/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentGui gui;
        gui.add("c", c.commandType, {c.m});
        gui.contentAddresses().checkServerCommands(c.page);
        EXPECT_EQ(gui.reads().size(), c.runs ? 1u : 0u);
    }
}

TEST(ContentNavigationTest, ScriptsRunOnlyOnTheirPageAndNotDuringACertificateCheck) {
    ContentGui gui;
    gui.add("s", ControlType::BROWSER, {method(CommandType::SCRIPT, "https://bank.example/", std::string("x()"))});
    gui.contentUrl = "https://bank.example/elsewhere";
    gui.contentAddresses().checkServerCommands(std::string("https://bank.example/page"));
    EXPECT_TRUE(gui.scripts.empty()) << "the tab moved on before the script ran";

    gui.contentUrl = "https://bank.example/page";
    gui.contentAddresses().checkingCertificate().store(1);
    gui.contentAddresses().checkServerCommands(std::string("https://bank.example/page"));
    EXPECT_TRUE(gui.scripts.empty());
    gui.contentAddresses().checkingCertificate().store(0);
    gui.contentAddresses().checkServerCommands(std::string("https://bank.example/page"));
    EXPECT_EQ(gui.scripts, std::vector<std::string>{"x()"});
}

TEST(ContentNavigationTest, TransfersAreRefusedUnderTheirMethodsOnly) {
    ContentGui gui;
    EXPECT_FALSE(gui.canUpload(std::nullopt));
    EXPECT_TRUE(gui.canUpload(std::string("https://bank.example/files")));
    gui.add("t", ControlType::BROWSER,
            {method(CommandType::UPLOAD, "https://bank.example/Files"),
             method(CommandType::DOWNLOAD, "https://other.example/")});
    EXPECT_FALSE(gui.canUpload(std::string("https://BANK.example/files/a")));
    EXPECT_TRUE(gui.canUpload(std::string("https://bank.example/filesystem")));
    EXPECT_TRUE(gui.canDownload(std::string("https://bank.example/files/a")));
    EXPECT_FALSE(gui.canDownload(std::string("https://other.example/x")));
}

TEST(ContentNavigationTest, PagesKeptOutOfTheHistory) {
    ContentGui gui;
    EXPECT_TRUE(gui.isFilteredUrl(std::nullopt));
    EXPECT_TRUE(gui.isFilteredUrl(std::string("https://x.example/kelmar-binder/1")));
    EXPECT_FALSE(gui.isFilteredUrl(std::string("https://bank.example/")));
    gui.add("title", ControlType::BROWSER_TITLE, {}, std::string("bank.example/secret"));
    gui.add("pre", ControlType::COMMAND, {preauth(".*", "idp\\.example/login", "x")});
    EXPECT_TRUE(gui.isFilteredUrl(std::string("https://bank.example/secret/page")));
    EXPECT_TRUE(gui.isFilteredUrl(std::string("https://idp.example/login?next=1")));
    EXPECT_FALSE(gui.isFilteredUrl(std::string("https://bank.example/public")));
}

TEST(ContentNavigationTest, ServiceCommandsByName) {
    ContentGui gui;
    auto disabled = gui.add("mail", ControlType::BROWSER, {});
    disabled->setDisabled(true);
    VornServiceRecord service;
    service.setName(std::string("mail"));
    EXPECT_EQ(gui.contentAddresses().getServerCommand(service), nullptr);
    auto enabled = gui.add("Mail", ControlType::BROWSER, {});
    EXPECT_EQ(gui.contentAddresses().getServerCommand(service), nullptr) << "names compare exactly";
    service.setName(std::string("Mail"));
    EXPECT_EQ(gui.contentAddresses().getServerCommand(service), enabled);
}

TEST(ContentNavigationTest, PatternsThatDoNotCompileMatchNothing) {
    ContentGui gui;
    EXPECT_TRUE(gui.checkRegex("bank", "https://bank.example/"));
    EXPECT_FALSE(gui.contentAddresses().checkWholeRegex("bank", "https://bank.example/"));
    EXPECT_FALSE(gui.checkRegex("(", "("));
    EXPECT_FALSE(gui.contentAddresses().checkWholeRegex("(", "("));
}

}  // namespace
}  // namespace vorn
