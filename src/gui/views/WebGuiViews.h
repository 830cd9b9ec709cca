#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/ports/VornCoreEnv.h"
#include "env/DeviceInfo.h"
#include "gui/views/BluetoothCache.h"
#include "gui/views/BluetoothDiscovery.h"
#include "gui/views/UserAlert.h"
#include "gui/views/MainFormPort.h"
#include "gui/screens/Screens.h"
#include "gui/views/CustomBrowserComponent.h"
#include "gui/tabs/TabViewBinding.h"
#include "gui/navigation/WebClient.h"
#include "gui/navigation/WebClientControl.h"
#include "gui/views/WebHost.h"

namespace vorn {

class LoginProcessor;
class ResourceLoader;

// The user interface bound to its web views: it reads the page assets once,
// shows every screen in the host's control view (loaded through the
// "vorndirective" scheme, or inline in the simulator of a test build), lays
// the two views out per display mode, loads pages into the current tab's
// content view, and reaches the device's services (QR codes, Bluetooth
// discovery, pattern checks, certificates, versions). It is the screens'
// binding and holds them: the program reaches the screens through screens().
class WebGuiViews : public ScreenBinding {
public:
    // Builds the screens over a binding; a test may build a subclass.
    using MakeScreens = std::function<std::unique_ptr<Screens>(ScreenBinding&)>;

    static constexpr std::string_view CONTROL_PAGE = "vorndirective://vorndirective";
    // The assets in the order they are read; the three style sheets make one.
    static const std::vector<std::string>& assetNames();

    // Reads the assets from `resources` (a missing one is logged and left
    // empty; fonts and images keep their places with an empty entry).
    explicit WebGuiViews(const ResourceLoader& resources, const MakeScreens& make = {});
    // Closes it (see close()).
    ~WebGuiViews() override;

    // Ends everything that can still call in from other threads: the
    // Bluetooth discovery, the host's calls (one under way is waited for),
    // the open dialog and the background tasks; lets go of the host, the
    // form, the tabs and the core environment (which holds this interface
    // through its workflow). The owner calls it before letting go, and a
    // subclass must have been closed before its destructor starts: its part
    // is gone before this class's destructor runs. Later calls find no host;
    // a second close does nothing.
    void close();

    // The screens it binds, for as long as it lives.
    Screens& screens() { return *screens_; }
    const Screens& screens() const { return *screens_; }
    // The screens of `gui`, sharing its ownership: what the workflow and the
    // views keep of the interface.
    static std::shared_ptr<Screens> screensOf(const std::shared_ptr<WebGuiViews>& gui);

    // Binds the web views: the scheme, the navigation decisions. Before it,
    // view operations log and do nothing. A host given before is unbound the
    // same way close() does.
    void setHost(std::shared_ptr<WebHost> host);
    std::shared_ptr<WebHost> getHost() const;
    // The main form, attached by its controller before it first shows.
    void setForm(std::shared_ptr<MainFormPort> form);
    // The attached form; without one logs "formController is null!".
    std::shared_ptr<MainFormPort> getHtmlFormController() const;

    // The main form's camera scan (resp. its end); the screens show and
    // leave the scan screen themselves.
    void startScan() override;
    void stopScan() override;
    void takeCode(const std::string& text) override;

    // ---- rendering
    void refreshResources() override;
    std::string manageStyle() override;
    std::string manageJs() override;
    void saveSettings() {}

    // ---- layout and pages
    void setDisplayMode(DisplayMode mode) override;
    void hideBrowser() override;
    // The current tab's view loads the address (a shipped page shows in
    // place; one that fails the connection test gives the not-found page).
    void loadContent(const std::string& address) override;
    void setPageNotFound();
    // The shipped page behind a help link's address (guide, licences); none
    // for any other address or when the page is not loaded.
    std::optional<std::string> localPage(const std::string& address) const;
    // The text of the page's "<title>"; none without one.
    static std::optional<std::string> pageTitle(const std::string& html);
    // The page an address shows that fails the connection test, in the
    // interface's language.
    std::string pageNotFoundHtml() const;
    // The page a content view shows in place of an address it could not
    // load: what failed, naming the host, in the interface's language.
    std::string loadErrorHtml(const WebHost::LoadError& error) const;
    // A content view's load failed: a failed join brings the workspace screen
    // back; otherwise the view shows the error page, its tab keeps the address.
    void showLoadError(const WebHost::ViewId& view, const WebHost::LoadError& error);
    // What the error page says of the failure, in one sentence.
    std::string loadErrorText(const WebHost::LoadError& error) const;
    void loadMyVorn(const std::string& path) override;
    std::optional<std::string> getContentUrl() override;
    // The last address of the current tab.
    std::optional<std::string> getLastUrl() override { return screens_->contentAddresses().getLastUrl(); }
    // The home server's GUI address as the identity store knows it, as a
    // link, and the synchronisation server (the same).
    std::optional<std::string> getMyVornAddress() override { return screens_->contentAddresses().getMyVornAddress(); }
    std::optional<std::string> getMyVornAddressLink() override { return Screens::homeLink(getMyVornAddress()); }
    std::optional<std::string> getSyncServer() override { return getMyVornAddress(); }
    // A pool thread runs the task under the name "Thread N"; returns at once.
    // With the pool's queue full the task is refused (and dropped).
    void invokeLater(std::function<void()> task) override { screens_->context().startTask(std::move(task)); }
    // The page events, the page's icon and the capture of its controls: nothing here.
    void displayLoading() override {}
    void stopBrowserActions() override {}
    std::optional<std::string> getBrowserIcon() override { return std::nullopt; }
    void editControls() override {}
    // No NFC reader here.
    OptBytes verifyNfc() override { return std::nullopt; }
    void cancelVerifyNfc() override {}
    void browserReload() override;
    // The page of the current content view becomes a favourite (address and
    // title, no picture); a failure is logged and dropped.
    void browserBookmark() override;
    // The connection test a page must pass before it is loaded (passes by default).
    void setConnectionTest(std::function<bool(const std::string&)> test) { connectionTest_ = std::move(test); }

    // ---- device services
    std::string getVersion() override;
    // Every installation scans: a desktop reads a picture of the code.
    bool hasCamera() override { return true; }
    // A desktop window keeps its tab strip and navigation buttons.
    bool hasPhoneLayout() override { return false; }
    std::shared_ptr<LoginProcessor> getLoginProcessor() const override;
    // The workflow given, else the one the core environment works for.
    std::shared_ptr<VornScreenPort> getWorkflow() const override;
    void setCoreEnv(std::shared_ptr<VornCoreEnv> env);
    std::shared_ptr<VornCoreEnv> coreEnv() const;
    void executeSrcipt(const std::string& script) override;
    void clearContentCache() override;
    OptBytes getBrowserCertificate() override;
    std::shared_ptr<Prefs> getPrefsRecord() override { return prefs_; }
    void setPrefsRecord(std::shared_ptr<Prefs> prefs) { prefs_ = std::move(prefs); }

    // ---- Bluetooth listening: a second start stops the first
    void setBluetoothDiscovery(std::function<std::shared_ptr<BluetoothDiscovery>()> factory);
    // The alert of open questions (none: silent).
    void setUserAlert(std::shared_ptr<UserAlert> alert);
    void initSoundPlay() override;
    void initVibration() override;
    void cancelSoundPlay() override;
    void cancelVibration() override;
    // The devices seen lately; every batch the discovery finds goes into it.
    void setBluetoothCache(std::shared_ptr<BluetoothCache> cache);
    // A device of that digest in the cache of devices seen lately.
    OptBytes seenBluetoothDevice(const std::optional<std::string>& expectedDigest) override;
    void initBtListening() override;
    void destroyBtListening() override;
    // A copy of the devices found since listening began, in report order.
    std::vector<std::shared_ptr<DeviceInfo>> getBtList() const override;

    // The control view's navigation decision: true lets it load.
    bool decideControl(const std::string& url);
    // A content view's, by its tab's handler (the current view's here; a
    // navigation the page made itself).
    bool decideContent(const std::string& url);
    bool decideContent(const WebHost::ViewId& view, const WebHost::Navigation& navigation);
    // The tabs get views of their own in the host: a tab set over the host's
    // content views (a binding of the main form may take its place).
    void useTabViews();
    void setTabViewBinding(std::shared_ptr<TabViewBinding> binding);
    void openExternalPage(const std::string& url, std::function<void()> closed) override;

private:
    std::shared_ptr<WebHost> requireHost() const;
    // The host calls this interface no more once it returns.
    static void unbind(const std::shared_ptr<WebHost>& host);
    std::optional<WebHost::ViewId> contentView() const;
    bool isSimulator() const;
    void stopDiscovery();
    void showLocalPage(const std::string& address, const std::string& html);

    // First, so it goes last: what else this class holds may still call it.
    std::unique_ptr<Screens> screens_;
    mutable std::mutex hostMutex_;
    std::shared_ptr<WebHost> host_;
    std::shared_ptr<MainFormPort> form_;
    std::shared_ptr<TabViewBinding> tabViews_;
    std::shared_ptr<WebClientControl> controlClient_;
    // Content views that no tab owns, with their handlers (keyed by view).
    std::map<WebHost::ViewId, std::shared_ptr<CustomBrowserComponent>> looseClients_;
    std::shared_ptr<WebClient> contentClient(const WebHost::ViewId& view);
    std::shared_ptr<Prefs> prefs_;
    mutable std::mutex envMutex_;
    std::shared_ptr<VornCoreEnv> coreEnv_;
    std::atomic<bool> closed_{false};
    std::function<bool(const std::string&)> connectionTest_;

    mutable std::mutex btMutex_;
    void withAlert(void (UserAlert::*action)());
    std::vector<std::shared_ptr<DeviceInfo>> btList_;
    std::function<std::shared_ptr<BluetoothDiscovery>()> btFactory_;
    std::shared_ptr<BluetoothCache> btCache_;
    std::shared_ptr<BluetoothDiscovery> btAction_;
    std::shared_ptr<UserAlert> alert_;  // under btMutex_
    std::thread btThread_;
    std::mutex btThreadMutex_;  // start and stop of the discovery thread
};

}  // namespace vorn
