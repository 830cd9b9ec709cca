/*
 * Wires a complete set of screens to an in-memory store so that derived fixtures can drive them as
 * a user would. The constructor sets up texts, preferences, tables and host first, then builds
 * workflow, store and core environment, which refer to one another. Derived fixtures install the
 * engine, switch the store on and act through the scripted user.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "LoginTestSupport.h"
#include "ScriptedUser.h"
#include "env/VornCoreStore.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn::test {

// The screens over a headless host with the program's texts, on the real
// workflow and identity store (in memory): the core environment is set, the
// engine and the factor layer are the test's to install, and the store is
// switched on by the test once they are.
class StoreScreens : public ::testing::Test {
protected:
    // Lets dialogs that wait by sleeping give way to other threads instead, so no real time is
    // spent on them.
    class YieldSleeper : public Sleeper {
    public:
        void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
    };

    // Members are built in the order they are declared, so assets must stay before gui, and host
    // before user, which takes a reference to it.
    StoreScreens()
        : assets(std::string(VORN_WEB_ASSETS_DIR)), gui(std::make_shared<WebGuiViews>(assets)),
          host(std::make_shared<HeadlessWebHost>(1000)), user(*host) {
        gui->screens().context().setVornRes(VornRes::fromResource(texts));
        prefs->setSetup(2);
        gui->setPrefsRecord(prefs);
        gui->screens().context().setPersistence(tables);
        gui->screens().dialogs().setDialogSleeper(std::make_shared<YieldSleeper>());
        gui->setHost(host);
        host->addContentView("0");
        // The order is fixed: the store takes the workflow, the environment takes both, and only
        // then can the workflow and the screens be given the environment.
        workflow = std::make_shared<VornUserWorkflowDevice>(WebGuiViews::screensOf(gui), std::make_shared<FakeBoards>(),
                                                            disc, tables, gui->screens().context().getVornRes());
        store = std::make_shared<VornCoreStore>(disc, workflow, params, nullptr);
        env = std::make_shared<VornCoreEnv>(store, workflow);
        workflow->setVornCoreEnv(*env);
        gui->setCoreEnv(env);
        LoginProcessor::setVornStatus(true);
    }
    // Derived fixtures also close the screens in their own destructors, so close() must bear being
    // called twice.
    ~StoreScreens() override { gui->close(); }

    // Takes a getter such as &VornRes::get_ok and gives an empty string when that text is missing.
    std::string res(std::optional<std::string> (VornRes::*getter)() const) {
        return (*gui->screens().context().getVornRes().*getter)().value_or(std::string());
    }

    DirectoryResourceLoader assets;
    DirectoryResourceLoader texts{std::string(VORN_SOURCE_DIR) + "/src/foundation/res"};
    std::shared_ptr<WebGuiViews> gui;
    std::shared_ptr<HeadlessWebHost> host;
    ScriptedUser user;
    std::shared_ptr<Prefs> prefs = std::make_shared<Prefs>();
    std::shared_ptr<FakeTables> tables = std::make_shared<FakeTables>();
    std::shared_ptr<VornBuildParamsInstalled> params = std::make_shared<VornBuildParamsInstalled>();
    // Kept as a member so a test can take a lock on the same storage the store uses.
    std::shared_ptr<VornStoreDiscPlatform> disc =
        std::make_shared<VornStoreDiscPlatform>(params, std::make_shared<MemoryStorage>());
    std::shared_ptr<VornUserWorkflowDevice> workflow;
    std::shared_ptr<VornCoreStore> store;
    std::shared_ptr<VornCoreEnv> env;
};

}  // namespace vorn::test
