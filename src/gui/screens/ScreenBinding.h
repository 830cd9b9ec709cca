#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "env/DeviceInfo.h"
#include "gui/views/DisplayMode.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {
class LoginProcessor;
class Prefs;
class VornScreenPort;

// The hooks of the screens that the web binding or a test double fills in:
// the views and their mode, the content view's addresses and cache, what the
// device offers (its Bluetooth and NFC readers, the scan), the program's
// version, the addresses of the home server, the workflow and the background
// tasks. A screen group that needs one takes this by reference.
class ScreenBinding {
public:
    virtual ~ScreenBinding() = default;
    // The shown views; hideBrowser goes back to the default mode. Only
    // shown: the screens keep the mode themselves (ScreenContext).
    virtual void setDisplayMode(DisplayMode mode) = 0;
    virtual void hideBrowser() = 0;
    // The content view: its cache, its address and the last one it loaded.
    virtual void clearContentCache() = 0;
    virtual std::optional<std::string> getContentUrl() = 0;
    virtual std::optional<std::string> getLastUrl() = 0;
    // Whether a code can be scanned here (the scan entries show).
    virtual bool hasCamera() = 0;

    // ---- the devices of the local factors' prompts
    // Bluetooth listening, and the devices found since it began.
    virtual void initBtListening() = 0;
    virtual void destroyBtListening() = 0;
    virtual std::vector<std::shared_ptr<DeviceInfo>> getBtList() const = 0;
    // A device of that digest seen lately, which answers the confirmation
    // without a screen; none when no such device is known.
    virtual OptBytes seenBluetoothDevice(const std::optional<std::string>& expectedDigest) = 0;
    // The NFC tag read (none when the reading ends empty); its cancel ends the reading.
    virtual OptBytes verifyNfc() = 0;
    virtual void cancelVerifyNfc() = 0;
    // The device's scan of a code begins (the screens have shown the scan
    // screen themselves); a code typed in place of a scan goes where a
    // scanned one would.
    virtual void startScan() = 0;
    virtual void takeCode(const std::string& text) = 0;

    // Whether the screens take a phone's layout: no tab strip, and the bar's
    // back, forward and reload buttons hidden.
    virtual bool hasPhoneLayout() = 0;
    virtual std::string getVersion() = 0;
    // The shown page is drawn again.
    virtual void refreshResources() = 0;
    // The home server's address, as a link (with "https://" unless it begins
    // with "http"), and the server the local tables synchronise with.
    virtual std::optional<std::string> getMyVornAddress() = 0;
    virtual std::optional<std::string> getMyVornAddressLink() = 0;
    virtual std::optional<std::string> getSyncServer() = 0;
    // The workflow the screens serve (the given one, else the binding's own).
    virtual std::shared_ptr<VornScreenPort> getWorkflow() const = 0;
    // The content view: its page reloaded, its page's icon, and the capture
    // of its controls for the user's own command started.
    virtual void browserReload() = 0;
    virtual std::optional<std::string> getBrowserIcon() = 0;
    virtual void editControls() = 0;
    // The device's scan of a code ends (the screens leave the scan screen
    // after it themselves).
    virtual void stopScan() = 0;
    // The content view: a load begins, its actions stop (a tab is left), its
    // page is bookmarked.
    virtual void displayLoading() = 0;
    virtual void stopBrowserActions() = 0;
    virtual void browserBookmark() = 0;
    // The certificate of the page the content view shows (DER); none unknown.
    virtual OptBytes getBrowserCertificate() = 0;
    // A script run in the current content view.
    virtual void executeSrcipt(const std::string& script) = 0;
    // The settings record and the workflow's login processor; either may be none.
    virtual std::shared_ptr<Prefs> getPrefsRecord() = 0;
    virtual std::shared_ptr<LoginProcessor> getLoginProcessor() const = 0;
    // The sound and the vibration that call the user's attention to an open
    // question, and their end.
    virtual void initSoundPlay() = 0;
    virtual void initVibration() = 0;
    virtual void cancelSoundPlay() = 0;
    virtual void cancelVibration() = 0;
    // The current content view loads the address the screens have just
    // shown the browser for.
    virtual void loadContent(const std::string& address) = 0;
    // The page's style sheet and script, as links or inline.
    virtual std::string manageStyle() = 0;
    virtual std::string manageJs() = 0;
    // A page of the home server (the path under its address) in the content view.
    virtual void loadMyVorn(const std::string& path) = 0;
    // A page the filter wants seen outside the tabs; `closed` runs once the
    // user has closed it.
    virtual void openExternalPage(const std::string& url, std::function<void()> closed) = 0;
    // A background task; returns at once.
    virtual void invokeLater(std::function<void()> task) = 0;
};

}  // namespace vorn
