#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoginTestSupport.h"
#include "PageDom.h"
#include "ScriptedUser.h"
#include "env/VornCoreStore.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {
namespace {

class YieldSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
};

// The removal of a service provider as the user goes through it on the
// screens: the real workflow, store and login processor with the program's
// texts, the web interface over a headless host; the removal itself (the
// nested runs to the servers) answers as scripted.
class ServerRemovalReportScreen : public ::testing::Test {
protected:
    ServerRemovalReportScreen()
        : assets(std::string(VORN_WEB_ASSETS_DIR)), gui(std::make_shared<WebGuiViews>(assets)),
          host(std::make_shared<HeadlessWebHost>(1000)), user(*host) {
        gui->setVornRes(VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        auto prefs = std::make_shared<Prefs>();
        prefs->setSetup(2);
        gui->setPrefsRecord(prefs);
        gui->setPersistence(tables);
        gui->setDialogSleeper(std::make_shared<YieldSleeper>());
        gui->setHost(host);
        host->addContentView("0");
        workflow = std::make_shared<VornUserWorkflowDevice>(gui, std::make_shared<test::FakeBoards>(), disc, tables,
                                                             gui->getVornRes());
        store = std::make_shared<VornCoreStore>(disc, workflow, params, nullptr);
        env = std::make_shared<VornCoreEnv>(store, workflow);
        workflow->setVornCoreEnv(*env);
        gui->setCoreEnv(env);
        VornCoreEngine::install();
        VornCoreLocalFactorPort::ref.set(std::make_shared<test::ScriptedFactorFactory>(script));
        LoginProcessor::setVornStatus(true);
        store->switchOn();
    }
    ~ServerRemovalReportScreen() override {
        gui->close();
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
    }

    std::string res(std::optional<std::string> (VornRes::*getter)() const) {
        return (*gui->getVornRes().*getter)().value_or(std::string());
    }

    DirectoryResourceLoader assets;
    std::shared_ptr<WebGuiViews> gui;
    std::shared_ptr<HeadlessWebHost> host;
    test::ScriptedUser user;
    std::shared_ptr<test::FakeTables> tables = std::make_shared<test::FakeTables>();
    std::shared_ptr<VornBuildParamsInstalled> params = std::make_shared<VornBuildParamsInstalled>();
    std::shared_ptr<VornStoreDiscPlatform> disc =
        std::make_shared<VornStoreDiscPlatform>(params, std::make_shared<MemoryStorage>());
    std::shared_ptr<VornUserWorkflowDevice> workflow;
    std::shared_ptr<VornCoreStore> store;
    std::shared_ptr<VornCoreEnv> env;
    test::FactorScript script;
};

// The user confirms the removal and reads its result on the result page: a
// removal a server refused, or one that did not reach a server, is told as
// no removal and names that server; one that went through but whose
// clean-up the home server refused is told as done and names the home
// server. Done leads back to the main page.
TEST_F(ServerRemovalReportScreen, TheResultNamesTheServersThatRefusedOrWereNotReached) {
    const std::string done = res(&VornRes::get_delete_sp_ok);
    const std::string notDone = res(&VornRes::get_delete_sp_ko);
    const std::string refusedBy = res(&VornRes::get_delete_sp_refused);
    const std::string notReached = res(&VornRes::get_delete_sp_unreachable);
    ASSERT_EQ(notDone, "The service provider could not be removed.");
    ASSERT_EQ(refusedBy, "Refused by:");
    ASSERT_EQ(notReached, "Not reached:");
    struct Row {
        const char* name;
        VornReturnCode code;
        std::vector<std::string> removed, refused, unreachable;
        std::string shown;
        bool kept;
    };
    const Row rows[] = {
        {"the server refused the removal", VornReturnCode::VORN_RC_ERR, {}, {"sp.example"}, {},
         notDone + " " + refusedBy + " sp.example", true},
        {"the server was not reached", VornReturnCode::VORN_RC_SCE, {}, {}, {"sp.example"},
         notDone + " " + notReached + " sp.example", true},
        {"removed, the home server keeps it on its map", VornReturnCode::VORN_RC_OK, {"sp.example"},
         {"home.example"}, {}, done + " " + refusedBy + " home.example", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        script.code = row.code;
        script.reportRemoval(row.removed, row.refused, row.unreachable);
        auto provider = std::make_shared<VornProviderRecord>();
        provider->setName(std::string("sp.example"));
        tables->insertOrUpdateProvider(provider);
        gui->setCurrentProvider(provider);

        user.mark();
        gui->setScreen(VornCommand::DELETE_PROVIDER);
        ASSERT_TRUE(user.waitForText(res(&VornRes::get_delete_sp))) << user.html();
        user.mark();
        ASSERT_TRUE(user.tapText(res(&VornRes::get_ok))) << user.html();
        ASSERT_TRUE(user.waitForText(row.shown)) << test::PageDom(user.html()).bodyText();
        // A removal that did not happen is headed as an error, never as done.
        EXPECT_EQ(user.dom().bodyText().find(res(&VornRes::get_error)) != std::string::npos, row.kept);
        EXPECT_EQ(tables->getProviderBySpId("sp.example") != nullptr, row.kept);
        user.mark();
        ASSERT_TRUE(user.tapText(res(&VornRes::get_done)));
        ASSERT_TRUE(user.waitForId("main-normal"));
    }
}

}  // namespace
}  // namespace vorn
