#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreBrowserVariable.h"
#include "env/VornBrowsingEntry.h"
#include "env/VornProcessStatus.h"
#include "env/VornProviderRecord.h"
#include "env/DeviceInfo.h"
#include "env/VornServiceRecord.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/ContentAddresses.h"
#include "gui/screens/ControlAddresses.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/FactorPrompts.h"
#include "gui/navigation/DirectiveUrl.h"
#include "gui/commands/CommandType.h"
#include "gui/pages/HtmlButton.h"
#include "gui/screens/MainPage.h"
#include "gui/screens/Prefs.h"
#include "gui/screens/ProviderValues.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/SettingsScreens.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/TopBar.h"
#include "gui/screens/UserCommand.h"
#include "gui/commands/ServerMethod.h"
#include "gui/tabs/TabControl.h"
#include "gui/screens/VornCommand.h"
#include "gui/screens/WebAssets.h"
#include "gui/screens/ScreenCore.h"
#include "gui/screens/ScreenDialogs.h"
#include "gui/screens/ScreenPages.h"
#include "gui/screens/WebGuiBase.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/protocol/VornFinalActionType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {
class LoginProcessor;
class Sleeper;
}

namespace vorn {

// The HTML user interface, the top of the screens' chain (ScreenCore <-
// ScreenDialogs <- ScreenPages <- this): the page of the current screen
// (rebuilt on every request), the navigation (the control and the content
// addresses, the provider values, the user's own command, the settings) and
// the one-login slot. Each call of the port is handed to the screen group
// that owns it; the levels below hold the state, dialogs and pages. Screens
// other than the skeleton come through the html... hooks, which the screens'
// code fills; the platform binding fills the view hooks.
//
// One GUI lock (guiMutex) covers rendering, the button registries, the open
// dialog and its answer (DialogDesk's), so a dialog's buttons and markup
// appear together and a render never clears the registry of an open dialog.
// The hosts are protected bases: the screens a program derives from these
// destroy them too.
class WebGuiScreens : public ScreenPages {
public:
    WebGuiScreens();
    ~WebGuiScreens() override;

    // ---- contract
    void init() override;
    std::string renderScreen() override;
    void loadPage(const std::string& url) override;
    WebGuiAction processControlUrl(const std::string& url) override;
    void readServerCommands() override;
    void browserControlsWithdrawn(const OptChars& spId) override;
    void enforceHomeVux(const OptChars& /*providerId*/, const Text& /*url*/) override {}

    // ---- screen state
    // No screen (a command text that names none) changes nothing.
    void setScreen(std::optional<VornCommand> screen) override;
    void stopScan() override;
    void loadMyVorn(const std::string& path) override;


    // ---- a run's end as the screens show it
    // What a run's caller knows once the run has returned (RunPages::RunEnd).
    using RunEnd = RunPages::RunEnd;
    // After a run returned, on any thread: true when it ended without a
    // success. Then the result page shows the failure's text, whether or not
    // the run's own end reached the screens, and leads back to where the run
    // started; a success is left as the run left it.
    bool endRun(const RunEnd& end);

    // ---- the external view: a page the filter wants seen outside the tabs;
    // `closed` runs once the user has closed it. Nothing here (one log line).
    void openExternalPage(const std::string& url, std::function<void()> closed) override;

    // ---- settings and the login operations the commands start
    // None here; the platform binding makes one over its core environment.
    std::shared_ptr<LoginProcessor> getLoginProcessor() const override { return nullptr; }
    // The settings screen and the settings record's wrappers.
    SettingsScreens& settings() { return settings_; }
    // A hook without behaviour: a capture starts.
    void editControls() override {}
    // Whether the workflow's identity store holds no personal code yet
    // (false without a workflow).
    bool lacksPersonalFactor() override;

    // ---- local tables
    // The picture becomes the provider's Base64 image; the tables are
    // written off the calling thread.
    void storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) override;
    // Resets the browsing state after the identities were erased: fields,
    // setup step 0, content cache, pushed commands, saved tabs, the tables'
    // data, the tabs (one empty one is left), then a re-render, which runs
    // even when a step fails.
    void wipe() override;

    // The control view's addresses and the content views' (their groups).
    ControlAddresses& controlAddresses() { return controls_; }
    ContentAddresses& contentAddresses() { return content_; }

    // ---- the content view's hooks (the binding's; none here)
    std::optional<std::string> getContentUrl() override { return std::nullopt; }
    void executeSrcipt(const std::string& /*script*/) override {}

    // ---- the screens of the settings and the user command
    // The settings (SettingsScreens::htmlSettings).
    virtual std::string htmlSettings();
    // The capture dialog (UserCommand::htmlUBCDialog).
    virtual std::string htmlUBCDialog();
    // Drops the open dialog and, on a task of its own, has the login
    // processor delete the current provider (it asks the user first).
    virtual void dialogDeleteProvider();

    // The user command (UserCommand::getUserCommand).
    virtual std::shared_ptr<ServerCommand> getUserCommand();

    // ---- content views: the decision for each navigation of a tab
    // A content page may use only its own few directives (MAIN, SCAN,
    // "openurl", "search"), none while a dialog is open; every answer or
    // other directive from a content page, and the control scheme, is refused
    // (NTD). Launch URLs count at the start or after the last "?INNER_URI=".
    WebGuiAction processContentUrl(const std::string& url) override;

    // ---- the one login of the program, whatever channel its launch came by
    // (a hand-over, the command line, a scan, a content or the control view):
    // a hold kept while it runs (the slot is free again when its last copy
    // goes), none while another login holds the slot.
    std::shared_ptr<void> claimLogin();
    bool loginRunning() const { return login_->load(); }
    // A launch that came while a login runs: one log line, and the screens
    // show the text "login_running" until the run ends or NOTICE_MILLIS
    // have passed. Shown at once unless a dialog is open (a new page would
    // lose what is typed into it); then with the next page.
    void refuseLaunchWhileRunning(std::string_view channel);
    bool launchNoticeShown() const;
    static constexpr std::int64_t NOTICE_MILLIS = 8000;
    bool processReturnUrl(const std::string& url) override;
    // The home server's GUI address as the identity store knows it.
    std::optional<std::string> getMyVornAddress() override;
    std::optional<std::string> getLastUrl() override;
    // False under a server method of type UPLOAD (DOWNLOAD) for the page.
    bool canUpload(const std::optional<std::string>& url) override;
    bool canDownload(const std::optional<std::string>& url) override;
    virtual void checkHiding(const std::string& /*url*/) {}

    // ---- server-pushed commands applied to content pages
    // Whether the page stays out of the browsing history and the sessions.
    bool isFilteredUrl(const std::optional<std::string>& url) override;
    // The pre-authentication method the page calls for: a PREAUTH method,
    // not done, whose address pattern matches the whole page address and
    // which names a web address to redirect to. None while one runs.
    std::shared_ptr<ServerMethod> getPreAauth(const std::optional<std::string>& url) override;
    // The pattern (RE2) matches somewhere in the text; a pattern that does
    // not compile matches nothing.
    bool checkRegex(const std::string& pattern, const std::string& text) override;

    // ---- site certificates
    // The page's certificate: the platform binding's; none here.
    OptBytes getBrowserCertificate() override { return std::nullopt; }

    // ---- provider values, kept in the identity store as one browser
    // variable per command, under the command's name
    ProviderValues& values() { return values_; }
    // Whether the identity store holds the command's values.
    bool hasBrowserVars(const std::string& spid, const std::string& name) override;

    // ---- the user's own auto-login command
    UserCommand& userCommand() { return userCommand_; }
    std::optional<std::string> getBrowserIcon() override { return std::nullopt; }
    // A pre-authentication that has not come back ends after this long, or
    // when its tab is no longer the current one.
    static constexpr std::int64_t PRE_AUTH_MILLIS = ContentAddresses::PRE_AUTH_MILLIS;

protected:
    // The background work of the login commands (CHANGE_PF, ADD_CF,
    // REMOVE_CF, RECOVER_VORN, RECOVER_PF), on a task's own thread.
    void runLocalFactorTask(VornCommand command) override;
    // Whether the login processor allows adding (removing) a comfort factor.
    bool allowComfortFactorChange(bool add) override;
    // The identity store's browser variables, through the login processor.
    std::optional<std::vector<VornCoreBrowserVariable>> readStoredValues(const std::string& spid,
                                                                         const std::string& name) override;
    VornReturnCode writeStoredValues(const std::vector<VornCoreBrowserVariable>& variables) override;
    // Whether a script matched for that page and tab may still run there.
    bool mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) override;
    // Copies of the identity store's browser controls, in store order, taken
    // under the store lock (the workflow's core environment); none without one.
    virtual std::vector<std::shared_ptr<BrowserControlSet>> storedBrowserControls();

private:
    bool personalFactorExists() override { return settings_.personalFactorExists(); }
    // A pre-authentication starts for the page in that tab; the address to load.
    std::string beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                             const std::string& tab) override;

    // Shared with the hold, which may outlive this object in a task.
    std::shared_ptr<std::atomic<bool>> login_ = std::make_shared<std::atomic<bool>>(false);
    // Until when (Clock) the refused launch's notice shows; 0: not shown.
    std::atomic<std::int64_t> noticeUntil_{0};

    // The screen groups; each reaches the others only through its host.
    SettingsScreens settings_{context(), *this, *this, dialogs(), runPages()};
    ProviderValues values_{context(), *this, *this, dialogs(), tabStrip()};
    UserCommand userCommand_{context(), *this, *this, dialogs(), values_};
    ControlAddresses controls_{context(), *this, *this, dialogs(), codes(), topBar(), tabStrip(),
                               userCommand_, settings_, values_};
    ContentAddresses content_{context(), *this, *this, dialogs(), topBar(), tabStrip(), values_, controls_};
};

}  // namespace vorn
