#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FakeTables.h"
#include "foundation/VornRes.h"
#include "gui/Prefs.h"
#include "gui/WebGuiCN1.h"
#include "gui/gtk/GtkWebHost.h"
#include "platform/ResourceLoader.h"
#include "platform/Sleeper.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
const std::string CONTROL(WebHost::CONTROL_VIEW);

class YieldSleeper : public Sleeper {
public:
    void sleepMillis(std::int64_t /*millis*/) override { std::this_thread::yield(); }
};

// The screens with their real assets and texts in the engine's control view.
class EngineScreensTest : public ::testing::Test {
protected:
    EngineScreensTest()
        : host_(std::make_shared<GtkWebHost>()),
          gui_(std::make_shared<WebGuiCN1>(DirectoryResourceLoader(std::string(VORN_WEB_ASSETS_DIR)))) {
        gui_->setVornRes(
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        auto prefs = std::make_shared<Prefs>();
        prefs->setSetup(2);
        gui_->setPrefsRecord(prefs);
        gui_->setPersistence(std::make_shared<test::FakeTables>());
        gui_->setDialogSleeper(std::make_shared<YieldSleeper>());
        gui_->setHost(host_);
        host_->setPageLoadedHandler([this](const WebHost::ViewId& view, const std::string&) {
            {
                std::lock_guard lock(mutex_);
                ++loads_[view == CONTROL ? 0 : 1];
            }
            changed_.notify_all();
        });
        host_->addContentView("1");
    }
    ~EngineScreensTest() override {
        gui_->cleanup();
        // No callback of the engine may reach the screens once they are gone.
        host_->setSchemeHandler(nullptr);
        host_->setNavigationHandler(nullptr);
        host_->setPageLoadedHandler(nullptr);
        host_->runOnUiThreadAndWait([] {});
        gui_.reset();
    }

    int controlLoads() {
        std::lock_guard lock(mutex_);
        return loads_[0];
    }
    bool waitForControlLoadAfter(int seen) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return loads_[0] > seen; });
    }
    // Asks the page until the script answers "y" (each question a round trip
    // to the engine), at most 30 s.
    bool waitForPage(const std::string& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (host_->evaluate(CONTROL, "(" + condition + ") ? 'y' : 'n'") == std::optional<std::string>("y")) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<GtkWebHost> host_;
    std::shared_ptr<WebGuiCN1> gui_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int loads_[2] = {0, 0};
};

TEST_F(EngineScreensTest, TappingOkReleasesAWaitingDialogWithOne) {
    const int seen = controlLoads();
    gui_->refreshResources();
    ASSERT_TRUE(waitForControlLoadAfter(seen));
    auto answer = std::async(std::launch::async, [&] {
        return gui_->verifyDialog(std::optional<std::string>("Pay 10 EUR?"), std::optional<std::string>("Shop"));
    });
    const std::string ok = "document.querySelector(\"a[href*='button=1']\")";
    ASSERT_TRUE(waitForPage(ok + " !== null")) << "the dialog never showed";
    EXPECT_TRUE(waitForPage("document.body.textContent.indexOf('Pay 10 EUR?') >= 0"));
    EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);
    host_->executeScript(CONTROL, ok + ".click()");
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(answer.get(), 1);
}

}  // namespace
}  // namespace vorn
