/*
 * Drives an application through launch, background, foreground and termination, and checks the
 * order of its lifecycle operations, the keeping of launch URLs, the registration of natives and
 * the state left by repeated resumes. The driver's calls queue work for the display, so a test
 * flushes before it looks at results. RecordingApp writes its operations to the fixture's trace,
 * which steps() empties on reading. The URL keeper, the native registry and the display reference
 * are shared, so tests clear or restore what they change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "TraceMachine.h"
#include "app/launch/VornApplicationStub.h"
#include "platform/run/LifecycleDriver.h"

namespace vorn {
namespace {

using Steps = std::vector<std::string>;

// The kept launch URL, taken, as text.
std::optional<std::string> takeKept() {
    // Taking empties the keeper, so a second call gives nullopt. The text is copied into its own
    // string before `kept` goes out of scope.
    const auto kept = VornApplication::launchUrl().take();
    return kept ? std::optional<std::string>(kept->view()) : std::nullopt;
}

// Records the lifecycle operations with what the display showed at the time.
class RecordingApp : public VornApplication {
public:
    explicit RecordingApp(Trace& trace) : trace_(trace) {}
    void init(Lifecycle*) override { trace_.add("init"); }
    void start() override {
        auto display = Display::ref.get();
        // A property that is not set shows up as "-" in the trace line, so the comparison reveals
        // it.
        trace_.add("start " + display->getProperty("package_name", "-") + " " + display->getProperty("AppVersion", "-") +
                   " " + display->getProperty("AppName", "-") + " " + display->getProperty("iosNewStorage", "-"));
    }
    void stop() override {
        // The count is taken while stop runs: 1 on the way to the background, whose task must stay
        // open until stop is done, and 0 when a running application is terminated.
        trace_.add("stop, open background tasks: " + std::to_string(Display::ref.get()->openBackgroundTasks().size()));
    }
    void destroy() override { trace_.add("destroy"); }

private:
    // Held by reference, so the trace must outlive the application; the fixture drops its stub in
    // TearDown, before its members go.
    Trace& trace_;
};

class LifecycleTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        stub = std::make_shared<VornApplicationStub>([this] { return std::make_unique<RecordingApp>(trace); });
        driver = std::make_unique<LifecycleDriver>(display, stub);
    }
    // Queued work runs first, because it may still need the stub and the application, and the base
    // fixture goes last.
    void TearDown() override {
        flush();
        driver.reset();
        stub.reset();
        ShellFixture::TearDown();
    }
    // Flushes the queued operations, then takes the trace, so a call returns just the steps since
    // the one before.
    Steps steps() {
        flush();
        return trace.take();
    }

    Trace trace;
    std::shared_ptr<VornApplicationStub> stub;
    std::unique_ptr<LifecycleDriver> driver;
};

TEST_F(LifecycleTest, FirstRunBackgroundForegroundAndTerminateWhileRunning) {
    driver->launch(std::nullopt);
    EXPECT_EQ(steps(), (Steps{"init", "start invalid.vorn.Vorn 1.0 VornApplication true"}));
    driver->enterBackground();
    EXPECT_EQ(steps(), (Steps{"stop, open background tasks: 1"}));
    EXPECT_TRUE(display->openBackgroundTasks().empty());  // ended after stop
    driver->enterForeground();
    EXPECT_EQ(steps(), (Steps{"start invalid.vorn.Vorn 1.0 VornApplication true"}));  // no second init
    driver->enterForeground();  // without a background first: nothing queued
    EXPECT_EQ(steps(), Steps{});
    driver->terminate();
    EXPECT_EQ(steps(), (Steps{"stop, open background tasks: 0", "destroy"}));
    EXPECT_TRUE(display->isExitRequested());
}

// Entering the background has already stopped the application, so terminating must not stop it a
// second time.
TEST_F(LifecycleTest, TerminateAfterTheBackgroundOnlyDestroys) {
    driver->launch(std::nullopt);
    driver->enterBackground();
    driver->terminate();
    EXPECT_EQ(steps(), (Steps{"init", "start invalid.vorn.Vorn 1.0 VornApplication true",
                              "stop, open background tasks: 1", "destroy"}));
}

TEST_F(LifecycleTest, AUrlHandedOverWhileRunningReachesTheKeeperOnce) {
    driver->launch(std::nullopt);
    flush();
    int heard = 0;
    VornApplication::launchUrl().setListener([&] { ++heard; });
    EXPECT_TRUE(driver->handOverUrl("kelmar://callback?authId=77&bindingKey=s3cret"));
    EXPECT_FALSE(driver->handOverUrl("https://example.test/page"));  // not a launch URL: not taken
    flush();
    // The listener hears of the accepted URL alone; the refused one neither notifies it nor
    // replaces the kept URL.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(takeKept(), "kelmar://callback?authId=77&bindingKey=s3cret");
    EXPECT_EQ(takeKept(), std::nullopt);  // taken once
    // The URL's query values must not appear in any log line, for the accepted hand-over as well.
    for (const auto& line : sink->lines()) {
        EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("authId=77"), std::string::npos) << line.text;
    }
}

TEST_F(LifecycleTest, AColdLaunchUrlIsKeptAndTheBackgroundDropsIt) {
    driver->launch(std::string("kelmar://callback?authId=1"));
    flush();
    // holdsUrl looks without taking, so the check leaves the URL in place for the background to
    // drop.
    EXPECT_TRUE(VornApplication::launchUrl().holdsUrl());
    // Without the query, which holds the keys.
    EXPECT_EQ(display->getProperty("AppArg", ""), "kelmar://callback");
    driver->enterBackground();
    EXPECT_FALSE(VornApplication::launchUrl().holdsUrl());
    // Handed over while in the background: kept for the resume.
    EXPECT_TRUE(driver->handOverUrl("kelmar://callback?authId=2"));
    driver->enterForeground();
    EXPECT_EQ(takeKept(), "kelmar://callback?authId=2");
}

std::map<std::string, NativeLookup::Factory> recordingNatives() {
    class Native : public NativeInterface {
    public:
        bool isSupported() override { return true; }
    };
    std::map<std::string, NativeLookup::Factory> natives;
    // The names come from the stub, so each has a factory. The map sorts them alphabetically, so
    // the registration order expected by the test cannot come from it.
    for (const std::string& name : VornApplicationStub::nativeInterfaceNames()) {
        natives[name] = [] { return std::make_shared<Native>(); };
    }
    return natives;
}

TEST_F(LifecycleTest, NativesAreRegisteredInOrderUnlessTheFirstArgumentSaysNot) {
    const std::vector<std::string> all = {"IBluetooth",     "IRSAManager", "IDeviceManager",    "IQRNativeCalls",
                                          "SafariViewInterface", "ITouchId", "PhotoLibInterface", "IConnectionManager"};
    struct Row {
        const char* what;
        std::optional<std::vector<std::string>> args;
        bool registers;
    };
    // Only "ignoreNative" in the first place turns registration off; with {"x", "ignoreNative"}
    // the natives are still registered.
    const Row rows[] = {
        {"no list", std::nullopt, true},
        {"an empty list", std::vector<std::string>{}, true},
        {"another first argument", std::vector<std::string>{"kelmar://callback?x=1"}, true},
        {"ignoreNative later", std::vector<std::string>{"x", "ignoreNative"}, true},
        {"ignoreNative first", std::vector<std::string>{"ignoreNative"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The registry is static, so names from the row before would otherwise be counted again.
        NativeLookup::clear();
        VornApplicationStub::registerNatives(row.args, recordingNatives());
        EXPECT_EQ(NativeLookup::registeredNames(), row.registers ? all : std::vector<std::string>{});
    }
    // A missing factory (no such device side) is skipped.
    NativeLookup::clear();
    auto natives = recordingNatives();
    natives.erase("IBluetooth");
    VornApplicationStub::registerNatives(std::nullopt, natives);
    EXPECT_EQ(NativeLookup::registeredNames().front(), "IRSAManager");
}

TEST_F(LifecycleTest, TheProcessEntryRunsUntilTheApplicationExits) {
    // An application that asks to leave as soon as it starts.
    class LeavingApp : public RecordingApp {
    public:
        using RecordingApp::RecordingApp;
        // The start is recorded before the exit is requested. The trace then ends with "start", as
        // this exit brings neither stop nor destroy.
        void start() override {
            RecordingApp::start();
            Display::ref.get()->exitApplication();
        }
    };
    auto entryDisplay = std::make_shared<HeadlessDisplay>();
    const int code = VornApplicationStub::main(std::vector<std::string>{"ignoreNative", "kelmar://callback?authId=5"},
                                               recordingNatives(), entryDisplay,
                                               [this] { return std::make_unique<LeavingApp>(trace); });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(NativeLookup::registeredNames().empty());
    EXPECT_EQ(trace.take(), (Steps{"init", "start invalid.vorn.Vorn 1.0 VornApplication true"}));
    // The launch URL is found behind "ignoreNative", so that argument does not hide the ones after
    // it.
    EXPECT_EQ(takeKept(), "kelmar://callback?authId=5");
    // Puts the fixture's display back, so that TearDown does not work on the local one of this
    // test.
    Display::ref.set(display);
}

// The main form's controller as the main form uses it: it listens for
// resumes while its form is current.
class ListeningController : public TraceController, public MainController::ActionListener {
public:
    using TraceController::TraceController;
    void afterShow() override {
        TraceController::afterShow();
        MainController::addActionListener(this);
    }
    void onExit() override {
        MainController::removeActionListener(this);
        TraceController::onExit();
    }
    // The listener is registered by raw pointer, so a controller destroyed without onExit would
    // leave a dangling one behind. After onExit this is a second removal, which must do nothing.
    ~ListeningController() override { MainController::removeActionListener(this); }
    void onResume() override {}
};

class ListeningMachine : public TraceMachine {
public:
    void registerControllers() override {
        TraceMachine::registerControllers();
        // The trace pointer is read when the controller is created, so TraceMachine::trace must be
        // set by then.
        registerController("HtmlForm", [] {
            return std::make_shared<ListeningController>(*TraceMachine::trace, "main", 0, TraceController::BackSetup{});
        });
    }
};

class ResumingApp : public VornApplication {
protected:
    std::shared_ptr<MainController> createMainController() override {
        return MainController::create<ListeningMachine>("/theme");
    }
};

TEST_F(LifecycleTest, TwentyResumesLeaveTheStackAndListenersAsOneDoes) {
    Trace machineTrace;
    // The static pointer refers to a local, so it is cleared at the end, after the application
    // that writes through it is gone.
    TraceMachine::trace = &machineTrace;
    auto app = std::make_shared<VornApplicationStub>([] { return std::make_unique<ResumingApp>(); });
    LifecycleDriver appDriver(display, app);
    appDriver.launch(std::nullopt);
    flush();
    // A resume while the splash still wires the application is ignored.
    appDriver.enterBackground();
    appDriver.enterForeground();
    flush();
    EXPECT_EQ(display->getCurrentFormName(), "InitSplash");
    onEdt([] { MainController::getInstance()->next("HtmlForm"); });  // wiring done

    struct Shape {
        std::size_t stack;
        std::size_t listeners;
        std::size_t orientationListeners;
        bool operator==(const Shape&) const = default;
    };
    // All three counts are read in one step on the display's thread, so no navigation falls
    // between them. onEdt must finish before `now` is returned.
    auto shape = [&] {
        Shape now{};
        onEdt([&] {
            now = {MainController::getInstance()->navigationDepth(), MainController::listenerCount(),
                   display->getCurrent()->orientationListenerCount()};
        });
        return now;
    };
    auto resume = [&] {
        appDriver.enterBackground();
        appDriver.enterForeground();
        flush();
    };
    resume();
    const Shape afterOne = shape();
    // The baseline is taken after one resume; the 19 that follow make twenty. A listener added on
    // each resume but never removed would push its count above 1.
    EXPECT_EQ(afterOne, (Shape{1, 1, 1}));
    for (int i = 0; i < 19; ++i) {
        resume();
    }
    EXPECT_EQ(shape(), afterOne);
    EXPECT_EQ(display->getCurrentFormName(), "HtmlForm");
    appDriver.terminate();
    appDriver.runUntilExit();
    // The application is released on the display's thread after the exit has run, and before the
    // trace pointer is cleared.
    onEdt([&] { app.reset(); });
    TraceMachine::trace = nullptr;
}

}  // namespace
}  // namespace vorn
