#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeTables.h"
#include "foundation/lang/VornRes.h"
#include "gui/views/CustomBrowserComponent.h"
#include "gui/screens/Prefs.h"
#include "gui/tabs/Tab.h"
#include "gui/tabs/TabControl.h"
#include "gui/navigation/WebClient.h"
#include "gui/views/WebGuiViews.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn::test {

// A content handler whose logins are recorded and wait, while the gate is
// shut, until the test opens it.
class GatedLoginClient : public WebClient {
public:
    using WebClient::WebClient;
    Outcome runLogin(const std::string& startUrl, const OptBytes& /*certificate*/) override {
        std::unique_lock lock(mutex_);
        started_.push_back(startUrl);
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        return {};
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Waits until `count` logins have started; false after `limit`.
    bool waitForLogins(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return started_.size() >= count; });
    }
    std::vector<std::string> started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> started_;
    bool open_ = false;
};

// The binding over a host, as the program wires it (the host's navigation
// decisions reach the tabs' handlers through the binding), with two tabs
// whose content views' logins are gated.
class LaunchGuardGui {
public:
    explicit LaunchGuardGui(std::shared_ptr<WebHost> host)
        : host_(std::move(host)),
          gui_(std::make_shared<WebGuiViews>(DirectoryResourceLoader(std::string(VORN_WEB_ASSETS_DIR)))),
          tabs_(std::make_shared<TabControl>(&gui_->screens())) {
        auto prefs = std::make_shared<Prefs>();
        prefs->setSetup(2);
        gui_->setPrefsRecord(prefs);
        gui_->screens().context().setPersistence(std::make_shared<FakeTables>());
        gui_->screens().context().setVornRes(
            VornRes::fromResource(DirectoryResourceLoader(std::string(VORN_SOURCE_DIR) + "/src/foundation/res")));
        gui_->screens().tabStrip().setTabControl(tabs_);
        gui_->setHost(host_);
        for (int n = 0; n < 2; ++n) {
            const auto tab = tabs_->addTab(std::optional<std::string>("https://shop.example/"));
            auto browser = std::make_shared<CustomBrowserComponent>(host_, tab->getIndex());
            auto client = std::make_shared<GatedLoginClient>(gui_->screens(), browser, false);
            browser->setWebClient(client);
            tab->setBrowser(browser);
            host_->addContentView(tab->getIndex());
            views_.push_back(tab->getIndex());
            clients_.push_back(std::move(client));
            browsers_.push_back(std::move(browser));
        }
    }
    ~LaunchGuardGui() {
        for (const auto& client : clients_) {
            client->open();
        }
        // No callback of the host may reach the screens once they are gone.
        gui_->close();
    }
    LaunchGuardGui(const LaunchGuardGui&) = delete;
    LaunchGuardGui& operator=(const LaunchGuardGui&) = delete;

    WebGuiViews& gui() { return *gui_; }
    const std::string& view(int n) const { return views_.at(static_cast<std::size_t>(n)); }
    GatedLoginClient& client(int n) { return *clients_.at(static_cast<std::size_t>(n)); }
    // Logins started from either tab.
    std::size_t logins() const {
        std::size_t count = 0;
        for (const auto& client : clients_) {
            count += client->started().size();
        }
        return count;
    }
    // Background tasks taken so far.
    std::int32_t tasks() const { return gui_->screens().context().backgroundTasks().started(); }
    // Waits until no content login holds the slot (its task has ended).
    bool waitUntilNoLoginRuns(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (gui_->screens().claimLogin()) {
                return true;
            }
            std::this_thread::yield();
        }
        return false;
    }

private:
    std::shared_ptr<WebHost> host_;
    std::shared_ptr<WebGuiViews> gui_;
    std::shared_ptr<TabControl> tabs_;
    std::vector<std::string> views_;
    std::vector<std::shared_ptr<GatedLoginClient>> clients_;
    std::vector<std::shared_ptr<CustomBrowserComponent>> browsers_;
};

}  // namespace vorn::test
