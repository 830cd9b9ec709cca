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
#include "gui/screens/WebGuiBase.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/protocol/VornFinalActionType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {
class LoginProcessor;
class Sleeper;
}

namespace vorn {

// The HTML user interface: the screen state, the page of the current screen
// (rebuilt on every request), the buttons of that page, and the dispatcher
// that turns the addresses the views are about to load into actions and
// answers. Screens other than the skeleton come through the html... hooks,
// which the screens' code fills; the platform binding fills the view hooks.
//
// One GUI lock (guiMutex) covers rendering, the button registries, the open
// dialog and its answer (DialogDesk's), so a dialog's buttons and markup
// appear together and a render never clears the registry of an open dialog.
// The hosts are protected bases: the screens a program derives from these
// destroy them too.
class WebGuiScreens : public ScreenDialogs {
public:
    // The 15 bytes of "PICTURE_DIVIDER" that separate the parts of a byte answer.
    static const Bytes& pictureDivider() { return CodeScreens::pictureDivider(); }

    WebGuiScreens();
    ~WebGuiScreens() override;

    // ---- contract
    void init() override;
    std::string renderScreen() override;
    void loadPage(const std::string& url) override;
    WebGuiAction processControlUrl(const std::string& url) override;
    void readServerCommands() override;
    void enforceHomeVux(const OptChars& /*providerId*/, const Text& /*url*/) override {}

    // ---- screen state
    // No screen (a command text that names none) changes nothing.
    void setScreen(std::optional<VornCommand> screen) override;
    void stopScan() override;
    virtual void loadMyVorn(const std::string& path);
    void setSearchText(std::string text) override;
    void setSearchPosition(std::int32_t position) override { topBar_.setSearchPosition(position); }

    std::shared_ptr<TabControl> getTabControl() const override { return tabStrip_.getTabControl(); }

    // ---- the open dialog, its answers and the blocking dialogs (DialogDesk)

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
    virtual void openExternalPage(const std::string& url, std::function<void()> closed);

    // ---- settings and the login operations the commands start
    // None here; the platform binding makes one over its core environment.
    std::shared_ptr<LoginProcessor> getLoginProcessor() const override { return nullptr; }
    // The settings screen and the settings record's wrappers.
    SettingsScreens& settings() { return settings_; }
    // A hook without behaviour: a capture starts.
    void editControls() override {}

    // ---- local tables
    // The picture becomes the provider's Base64 image; the tables are
    // written off the calling thread.
    void storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) override;
    // Resets the browsing state after the identities were erased: fields,
    // setup step 0, content cache, pushed commands, saved tabs, the tables'
    // data, the tabs (one empty one is left), then a re-render, which runs
    // even when a step fails.
    void wipe() override;

    // ---- QR codes (CodeScreens)
    void displayQRCode(const Text& qrText, std::function<void()> cancelAction) override;
    void hideQRCode() override;
    void startScan() override;
    // The code's text typed in (or pasted) in place of scanning its picture;
    // asks on the calling thread, which must not be the dispatch thread.
    void enterCode() override;
    // Where the typed text goes: here nowhere (no form), the binding hands it to its form.
    void takeCode(const std::string& text) override;
    CodeScreens& codes() { return codes_; }
    // The control view's addresses and the content views' (their groups).
    ControlAddresses& controlAddresses() { return controls_; }
    ContentAddresses& contentAddresses() { return content_; }

    // ---- picture keyboards and stories (CodeScreens)
    // For a new code (mode 1) of a user without a personal code, the hint
    // that one is made now comes first; either of its buttons leads on to
    // the keyboard, a close from outside ends the entry with none.
    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                  const Text& factorName, std::int32_t mode) override;
    // The hint; true when the user closed it (cancel or continue).
    bool htmlPictureBoardStoryFirstRun() override;
    // Whether the workflow's identity store holds no personal code yet
    // (false without a workflow).
    bool lacksPersonalFactor() override;
    OptBytes getReplicaStory(std::int32_t sizeA, std::int32_t sizeB, const std::vector<OptBytes>& pictures) override;
    OptBytes createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                const std::vector<OptBytes>& pictures) override;
    void htmlWaitingReplicaDialog(const Text& text, const OptBytes& story, VornScreenPort& workflow) override;

    // ---- the prompts of the local factors (FactorPrompts)
    FactorPrompts& prompts() { return prompts_; }
    std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorTechnologySelector(
        const Text& title, const Text& text, const Text& detail,
        const std::vector<LocalFactorTechnology>& technologies) override;
    OptBytes htmlBluetoothSelector() override;
    OptBytes htmlBluetoothConfirm(const Text& expectedDigest, const Text& title, const Text& text,
                                  const Text& factorName) override;
    // Bluetooth listening; nothing is found here (the binding listens).
    void initBtListening() override {}
    void destroyBtListening() override {}
    std::vector<std::shared_ptr<DeviceInfo>> getBtList() const override { return {}; }
    void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) override;
    std::int32_t htmlFingerprintTouchId(const Text& title, const Text& text, const Text& factorName) override;
    OptBytes htmlNfc(const Text& title, const Text& text, const Text& factorName) override;
    OptBytes verifyNfc() override { return std::nullopt; }
    void cancelVerifyNfc() override {}

    // ---- answers (the dispatcher's side, DialogDesk's)

    // ---- buttons

    // ---- addresses and settings
    std::optional<std::string> getContentUrl() override { return std::nullopt; }
    virtual std::optional<std::string> getGovServerPrefix() { return std::nullopt; }
    void executeSrcipt(const std::string& /*script*/) override {}
    void displayLoading() override {}
    virtual void onPageFinished() {}
    void stopBrowserActions() override {}

    // ---- web assets

    // ---- page assembly and markup

    // ---- screens' hooks (empty here)
    // The screen groups of the main page, the top bar and the tabs.
    MainPage& mainPage() { return mainPage_; }
    TopBar& topBar() { return topBar_; }
    TabStrip& tabStrip() { return tabStrip_; }
    // The bar on top of every page (TopBar::htmlTopBar).
    virtual std::string htmlTopBar();
    // The tab strip, the current tab's label and the tab list (TabStrip).
    std::string htmlTabs(const std::optional<std::string>& title, bool clickable) override;
    virtual std::string htmlTabsMobile();
    // The first screens of a new installation: a greeting, then the name of
    // the workspace to join (MainPage).
    virtual std::string htmlWelcome();
    virtual std::string htmlWorkspace();
    std::string htmlWorkspaceInput() override;
    std::string htmlWorkspaceBottom() override;
    // The settings (SettingsScreens::htmlSettings).
    virtual std::string htmlSettings();
    // The capture dialog (UserCommand::htmlUBCDialog).
    virtual std::string htmlUBCDialog();
    // The main page's halves, its search panel and the panel's rows (MainPage).
    std::string htmlMainMenuBookmark() override;
    std::string htmlMainMenuIcons() override;
    std::string htmlMainMenuEmpty() override;
    std::string htmlBookmark(const VornBrowsingEntry& b) override;
    std::string htmlProdvider(const VornServiceRecord& s) override;
    // The open dialog's markup with its first placeholder ("/*DIALOG_PF*/",
    // "/*DIALOG_REPLICA*/", "/*BTLIST*/") filled; "" without a dialog or
    // when building fails.
    virtual std::string updateDialog();
    // Drops the open dialog and, on a task of its own, has the login
    // processor delete the current provider (it asks the user first).
    virtual void dialogDeleteProvider();

    // The user command (UserCommand::getUserCommand).
    std::shared_ptr<ServerCommand> getUserCommand() override;
    // The browsing history and the saved tabs (TabStrip).
    std::optional<std::string> findUrl(const std::string& text) override;
    virtual void addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                   const std::optional<std::string>& icon);

    // ---- tabs and browser navigation (TabStrip)
    std::shared_ptr<Tab> addTab() override;
    std::shared_ptr<Tab> selectTab(const std::string& index) override;
    std::shared_ptr<Tab> closeTab(const std::string& index) override;
    void browserForward() override;
    void browserBack() override;
    // The platform binding reloads, resp. bookmarks, the current page.
    void browserReload() override {}
    void browserBookmark() override {}
    bool canGoForward() override;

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
    void processUserCommands() override {}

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
    // The provider values for the page (ProviderValues::readProviderValues).
    void readProviderValues(const std::shared_ptr<ServerCommand>& command,
                            const std::shared_ptr<ServerMethod>& method) override;

    // ---- site certificates
    // The page's certificate (the platform binding's; none here) against the
    // command's Base64 DER text. A mismatch shows AUTH, clears the content
    // cache and posts the error dialog; checks answer false until it closes.
    bool checkCertificate(const std::string& url, const ServerCommand& command) override;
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
    // The command branch of the dispatcher: the search position reset, the
    // scanner stopped unless the command is SCAN, then the command. Here every
    // command that names a screen shows it (REFRESH); an unknown one does
    // nothing (NTD, one log line).
    void processCommand(const DirectiveUrl& directive, WebGuiAction& action) override;
    // The background work of the login commands (CHANGE_PF, ADD_CF,
    // REMOVE_CF, RECOVER_VORN, RECOVER_PF), on a task's own thread.
    void runLocalFactorTask(VornCommand command) override;
    // Whether the login processor allows adding (removing) a comfort factor.
    bool allowComfortFactorChange(bool add) override;
    // Hands the providers to the synchronisation hook of the local tables.
    void storeProvidersTask() override;
    // The identity store's browser variables, through the login processor.
    std::optional<std::vector<VornCoreBrowserVariable>> readStoredValues(const std::string& spid,
                                                                         const std::string& name) override;
    VornReturnCode writeStoredValues(const std::vector<VornCoreBrowserVariable>& variables) override;
    // Whether a script matched for that page and tab may still run there.
    bool mayRunOn(const std::optional<std::string>& page, const std::optional<std::string>& tab) override;
    // The open picture keyboard records a tapped cell.
    void addRealChosen(std::int32_t answer) override;
    // Copies of the identity store's browser controls, in store order, taken
    // under the store lock (the workflow's core environment); none without one.
    virtual std::vector<std::shared_ptr<BrowserControlSet>> storedBrowserControls();

private:
    std::int32_t setupStep() override;
    bool personalFactorExists() override { return settings_.personalFactorExists(); }
    void showTabScreen();
    // A pre-authentication starts for the page in that tab; the address to load.
    std::string beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& method,
                             const std::string& tab) override;

    // Shared with the hold, which may outlive this object in a task.
    std::shared_ptr<std::atomic<bool>> login_ = std::make_shared<std::atomic<bool>>(false);
    // Until when (Clock) the refused launch's notice shows; 0: not shown.
    std::atomic<std::int64_t> noticeUntil_{0};


    // The screen groups; each reaches the others only through its host.
    SettingsScreens settings_{*this};
    ProviderValues values_{*this};
    UserCommand userCommand_{*this, values_, guiMutex()};
    MainPage mainPage_{*this, guiMutex()};
    TopBar topBar_{*this, guiMutex()};
    TabStrip tabStrip_{*this, guiMutex()};
    FactorPrompts prompts_{*this, dialogs(), guiMutex()};
    CodeScreens codes_{*this, guiMutex()};
    ControlAddresses controls_{*this, settings_, values_, guiMutex()};
    ContentAddresses content_{*this, controls_, guiMutex()};

};

}  // namespace vorn
