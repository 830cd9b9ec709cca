#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/log/Log.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/ControlAddresses.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/Screens.h"

namespace vorn::test {

// The view hooks of a test's screens without views: the screens' own state
// stands in for what a view would tell, background tasks run on the
// context's pool, and the rest does nothing. A double derives from it first
// and from Screens, passing itself to both.
class TestBinding : public ScreenBinding {
public:
    // Only kept: the screens are built after this part.
    explicit TestBinding(Screens& screens) : screens_(screens) {}

    void setDisplayMode(DisplayMode /*mode*/) override {}
    void hideBrowser() override {}
    void clearContentCache() override {}
    std::optional<std::string> getContentUrl() override { return std::nullopt; }
    std::optional<std::string> getLastUrl() override { return screens_.contentAddresses().getLastUrl(); }
    bool hasCamera() override { return false; }
    void initBtListening() override {}
    void destroyBtListening() override {}
    std::vector<std::shared_ptr<DeviceInfo>> getBtList() const override { return {}; }
    OptBytes seenBluetoothDevice(const std::optional<std::string>& /*expectedDigest*/) override { return std::nullopt; }
    OptBytes verifyNfc() override { return std::nullopt; }
    void cancelVerifyNfc() override {}
    void startScan() override {}
    void takeCode(const std::string& text) override { CodeScreens::takeCode(text); }
    bool hasPhoneLayout() override { return false; }
    std::string getVersion() override { return std::string(); }
    void refreshResources() override {}
    std::optional<std::string> getMyVornAddress() override { return screens_.contentAddresses().getMyVornAddress(); }
    std::optional<std::string> getMyVornAddressLink() override { return Screens::homeLink(getMyVornAddress()); }
    std::optional<std::string> getSyncServer() override { return getMyVornAddress(); }
    std::shared_ptr<VornScreenPort> getWorkflow() const override { return screens_.context().givenWorkflow(); }
    void browserReload() override {}
    std::optional<std::string> getBrowserIcon() override { return std::nullopt; }
    void editControls() override {}
    void stopScan() override {}
    void displayLoading() override {}
    void stopBrowserActions() override {}
    void browserBookmark() override {}
    OptBytes getBrowserCertificate() override { return std::nullopt; }
    void executeSrcipt(const std::string& /*script*/) override {}
    std::shared_ptr<Prefs> getPrefsRecord() override { return nullptr; }
    std::shared_ptr<LoginProcessor> getLoginProcessor() const override { return nullptr; }
    void initSoundPlay() override {}
    void initVibration() override {}
    void cancelSoundPlay() override {}
    void cancelVibration() override {}
    void loadContent(const std::string& /*address*/) override {}
    std::string manageStyle() override { return Screens::linkedStyle(); }
    std::string manageJs() override { return Screens::linkedJs(); }
    void loadMyVorn(const std::string& path) override {
        const auto link = getMyVornAddressLink();
        if (!link) {
            Log::d(ScreenContext::LOG_TAG, "loadMyVorn: no home address");
            return;
        }
        screens_.loadPage(*link + path);
    }
    void openExternalPage(const std::string& url, std::function<void()> /*closed*/) override {
        ControlAddresses::openExternalPage(url);
    }
    void invokeLater(std::function<void()> task) override { screens_.context().startTask(std::move(task)); }

private:
    Screens& screens_;
};

}  // namespace vorn::test
