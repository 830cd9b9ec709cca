#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/tables/AppPersistenceFile.h"
#include "core/run/VornCore.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/ports/VornCoreExtObjectHandlers.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/ports/VornCoreEnv.h"
#include "env/VornCoreStore.h"
#include "env/VornUserWorkflowDevice.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"
#include "localfactor/manager/VornLocalFactorMain.h"
#include "transport/VornSenderHttp.h"

namespace vorn {
namespace {

using test::AppFixture;
using Steps = std::vector<std::string>;

// What the locator holds, as letters: t tables, g web interface, w workflow,
// s store, e core environment.
std::string installed() {
    std::string held;
    held += VornApplication::getVornPersistence() ? "t" : "";
    held += VornApplication::getWebGui() ? "g" : "";
    held += VornApplication::getWorkflow() ? "w" : "";
    held += VornApplication::getVornStore() ? "s" : "";
    held += VornApplication::getVornCoreEnv() ? "e" : "";
    return held;
}

// The wiring, noting what is installed before each step, failing at one.
class TracedWiring : public VornInitAction {
public:
    TracedWiring(Trace& trace, std::int32_t failAt) : trace_(trace), failAt_(failAt) {}

protected:
    void beforeStep(std::int32_t step) override {
        trace_.add(std::to_string(step) + ":" + installed());
        if (step == failAt_) {
            throw RuntimeException("injected at step " + std::to_string(step));
        }
    }

private:
    Trace& trace_;
    std::int32_t failAt_;
};

class StartupTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        host = std::make_shared<HeadlessWebHost>(1000);
        VornApplication::setWebHost(host);
    }
    void TearDown() override {
        display->joinThreads();
        flush();
        if (const auto gui = VornApplication::getWebGui()) {
            gui->close();  // the interface and the environment hold each other
        }
        MainController::clearInstance();
        flush();
        app.reset();
        ExceptionListener::setImpl(nullptr);
        AppFixture::TearDown();
        host.reset();
    }

    // init and start on the dispatch thread, then the splash thread to its end.
    void launch(std::int32_t failAt = 0) {
        VornInitAction::setFactory([this, failAt] { return std::make_unique<TracedWiring>(wiring, failAt); });
        app = std::make_unique<VornApplication>();
        onEdt([this] { app->init(nullptr); });
        onEdt([this] { app->start(); });
        display->joinThreads();
        flush();
    }

    std::string text(std::optional<std::string> (VornRes::*getter)() const) {
        return (*VornApplication::getVornRes().*getter)().value_or("?");
    }

    std::shared_ptr<HeadlessWebHost> host;
    std::unique_ptr<VornApplication> app;
    Trace wiring;
};

TEST_F(StartupTest, InitAndStartRunInOrderAndTheWiringFillsTheLocatorThenTheMainFormShows) {
    launch();
    const Steps lines = logged(VornApplication::TAG);
    const Steps expected = {"Application inits, onEdt? true", "push device id: null", "Application starts, url=null",
                            "Invoke main controller"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(Steps(lines.begin(), lines.begin() + 4), expected);
    EXPECT_EQ(wiring.take(), (Steps{"1:", "2:", "3:", "4:t", "5:t", "6:tg", "7:tgw", "8:tgws", "9:tgwse", "10:tgwse",
                                    "11:tgwse"}));
    EXPECT_EQ(display->getCurrentFormName(), "HtmlForm");
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_FALSE(display->isExitRequested());
    ASSERT_TRUE(VornApplication::getVornDisc());
    const std::string uuid = device->getUUID();
    EXPECT_EQ(VornApplication::getVornDisc()->getTokenIdentification(), Bytes(uuid.begin(), uuid.end()));
    EXPECT_TRUE(VornApplication::getPrefs());
    EXPECT_TRUE(VornApplication::getVornRes());
    EXPECT_EQ(display->getProperty("BrowserComponent.useWKWebView", ""), "true");
    // The main form took the web host and a first tab.
    EXPECT_EQ(VornApplication::getWebGui()->getHost(), host);
    EXPECT_FALSE(host->contentViews().empty());
    // A run made after the wiring has the extension objects and the real local-factor manager.
    EXPECT_TRUE(VornCoreExtObjectHandlers::ref);
    VornCore run(0, *VornApplication::getVornCoreEnv(), std::make_shared<VornSenderHttp>(std::string()));
    EXPECT_NE(dynamic_cast<VornLocalFactorMain*>(&VornCoreEnginePort::of(run.getEngine()).getLocalFactorMain()), nullptr);
}

TEST_F(StartupTest, ASecondStartMakesNewDiscAndSettingsButKeepsTheWiringAndTheMachine) {
    launch();
    const auto disc = VornApplication::getVornDisc();
    const auto prefs = VornApplication::getPrefs();
    const auto machine = app->mainController();
    const auto workflow = VornApplication::getWorkflow();
    onEdt([this] { app->stop(); });
    onEdt([this] { app->start(); });
    display->joinThreads();
    flush();
    EXPECT_NE(VornApplication::getVornDisc(), disc);
    EXPECT_NE(VornApplication::getPrefs(), prefs);
    EXPECT_EQ(app->mainController(), machine);
    EXPECT_EQ(VornApplication::getWorkflow(), workflow);
    EXPECT_TRUE(wiring.take().size() == 11);  // the wiring ran once
    EXPECT_EQ(display->getCurrentFormName(), "HtmlForm");
}

struct FailedStep {
    std::int32_t step;
    std::string installed;
};

class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<FailedStep> {};

TEST_P(StartupFailureTest, AFailedStepShowsTheErrorDialogAndExitsLeavingWhatWasInstalled) {
    launch(GetParam().step);
    EXPECT_EQ(installed(), GetParam().installed);
    const auto shown = dialogs->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, text(&VornRes::get_error));
    EXPECT_EQ(shown[0].body, text(&VornRes::get_message_mre));
    EXPECT_EQ(shown[0].okLabel, text(&VornRes::get_ok));
    EXPECT_EQ(shown[0].cancelLabel, std::nullopt);
    EXPECT_TRUE(display->isExitRequested());
    EXPECT_EQ(display->getCurrentFormName(), "InitSplash");  // the main form never shows
}

INSTANTIATE_TEST_SUITE_P(Steps, StartupFailureTest,
                         ::testing::Values(FailedStep{3, ""}, FailedStep{7, "tgw"}, FailedStep{11, "tgwse"}),
                         [](const auto& info) { return "Step" + std::to_string(info.param.step); });

TEST_F(StartupTest, TheBackgroundHookExcludesTheRealSettingsFileAndDropsTheLaunchUrl) {
    launch();
    VornApplication::launchUrl().setListener(nullptr);  // no form to start it
    ASSERT_TRUE(VornApplication::launchUrl().keep("kelmar://callback?authId=QUJD"));
    VornApplication::applicationDidEnterBackground();
    EXPECT_FALSE(VornApplication::launchUrl().holdsUrl());
    std::lock_guard lock(device->mutex);
    ASSERT_FALSE(device->skipped.empty());
    EXPECT_EQ(device->skipped.back(), "/cn1storage/settings.dat");
    EXPECT_EQ(device->skipped.front(), "/cn1storage/KELMAR-VORN.dat");
}

// At the program's end the locator lets go of everything: the web interface
// and the environment hold each other, so the reset closes the interface.
TEST_F(StartupTest, ResettingTheLocatorFreesTheWebInterface) {
    launch();
    const std::weak_ptr<WebGuiViews> gui = VornApplication::getWebGui();
    ASSERT_FALSE(gui.expired());
    MainController::clearInstance();
    flush();
    app.reset();
    VornApplication::resetLocator();
    flush();
    EXPECT_TRUE(gui.expired());
}

TEST_F(StartupTest, TheModelIsAskedOnce) {
    EXPECT_EQ(Constants::getModel(), "Desk 9");
    EXPECT_EQ(Constants::getModel(), "Desk 9");
    EXPECT_EQ(device->modelAsked.load(), 1);
}

}  // namespace
}  // namespace vorn
