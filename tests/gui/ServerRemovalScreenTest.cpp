#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoginTestSupport.h"
#include "StoreScreens.h"
#include "PageDom.h"
#include "ScriptedUser.h"
#include "env/VornCoreStore.h"
#include "gui/views/HeadlessWebHost.h"
#include "gui/views/WebGuiViews.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {
namespace {

// The removal of a service provider as the user goes through it on the
// screens: the real workflow, store and login processor with the program's
// texts, the web interface over a headless host; the removal itself (the
// nested runs to the servers) answers as scripted.
class ServerRemovalReportScreen : public test::StoreScreens {
protected:
    ServerRemovalReportScreen() {
        VornCoreEngine::install();
        VornCoreLocalFactorPort::ref.set(std::make_shared<test::ScriptedFactorFactory>(script));
        store->switchOn();
    }
    ~ServerRemovalReportScreen() override {
        gui->close();
        VornCoreLocalFactorPort::ref.set(nullptr);
        VornCoreRunEngine::ref.set(nullptr);
    }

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
        gui->screens().context().setCurrentProvider(provider);

        user.mark();
        gui->screens().setScreen(VornCommand::DELETE_PROVIDER);
        ASSERT_TRUE(user.waitForText(res(&VornRes::get_delete_sp))) << user.html();
        // The question names the server; its buttons say what they do.
        EXPECT_NE(user.dom().bodyText().find("sp.example and your identity there are removed from this device."),
                  std::string::npos)
            << user.dom().bodyText();
        EXPECT_FALSE(user.tapText(res(&VornRes::get_ok)));
        user.mark();
        ASSERT_TRUE(user.tapText(res(&VornRes::get_server_remove))) << user.html();
        if (row.kept) {
            // The server kept the identity: the user may remove it from this device alone, and declines.
            ASSERT_TRUE(user.waitForText(res(&VornRes::get_delete_sp_here))) << user.html();
            EXPECT_NE(user.dom().bodyText().find("sp.example did not take the removal"), std::string::npos)
                << user.dom().bodyText();
            user.mark();
            ASSERT_TRUE(user.tapText(res(&VornRes::get_cancel))) << user.html();
        }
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
